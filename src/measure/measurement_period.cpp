#include "measure/measurement_period.h"

#include <cmath>

namespace tolvane {

unsigned PeriodMilliseconds(double periodSeconds) {
  const double ms = std::nearbyint(periodSeconds * 1000.0);
  return ms < 1 ? 1u : static_cast<unsigned>(ms);
}

}  // namespace tolvane
