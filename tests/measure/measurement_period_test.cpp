#include "measure/measurement_period.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(PeriodMillisecondsTest, RoundedHalvesToEvenAndAtLeastOne) {
  const struct {
    double period;
    unsigned ms;
  } cases[] = {
      {1, 1000}, {0.055, 55}, {100, 100000}, {0.0625, 62}, {0.1875, 188}, {0.0004, 1}, {0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(PeriodMilliseconds(c.period), c.ms) << c.period;
}

}  // namespace
}  // namespace tolvane
