#include "measure/measurement_period.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

TEST(PeriodMillisecondsTest, RoundedHalvesToEvenAndHeldToWhatATimerTakes) {
  const struct {
    double period;
    unsigned ms;
  } cases[] = {
      {1, 1000},
      {0.055, 55},
      {100, 100000},
      {0.0625, 62},
      {0.1875, 188},
      {0.0004, 1},
      {0, 1},
      {-1, 1},
      {std::nan(""), 1},
      {2147483.647, 2147483647},
      {1e12, kLongestTimerInterval},
      {HUGE_VAL, kLongestTimerInterval},
  };
  for (const auto& c : cases) EXPECT_EQ(PeriodMilliseconds(c.period), c.ms) << c.period;
}

}  // namespace
}  // namespace tolvane
