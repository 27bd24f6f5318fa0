#include "measure/measurement_period.h"

#include <cmath>

namespace tolvane {

unsigned PeriodMilliseconds(double periodSeconds) {
  const double ms = std::nearbyint(periodSeconds * 1000.0);
  if (!(ms >= 1)) return 1;  // also what is no number
  if (ms >= kLongestTimerInterval) return kLongestTimerInterval;
  return static_cast<unsigned>(ms);
}

}  // namespace tolvane
