#include "measure/damping_filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

TEST(DampingFilterTest, WeightsFromPeriodAndDamping) {
  const struct {
    double period, damping, factor;
  } cases[] = {
      {1, 0, 0},
      {1, -3, 0},
      {1, 5, std::exp(-0.2)},
      {0.5, 100, std::exp(-0.005)},
  };
  for (const auto& c : cases) {
    DampingFilter filter;
    filter.SetWeights(c.period, c.damping);
    EXPECT_DOUBLE_EQ(filter.DampingFactor(), c.factor) << c.period << " " << c.damping;
    EXPECT_DOUBLE_EQ(filter.InputWeight(), 1 - c.factor) << c.period << " " << c.damping;
  }
}

TEST(DampingFilterTest, UndampedReadingsPassAndTheStateCarriesOn) {
  DampingFilter filter;
  EXPECT_EQ(filter.FilteredFrequency(), 0);
  filter.SetWeights(1, 0);
  EXPECT_EQ(filter.Step(10e6), 10e6);
  EXPECT_EQ(filter.Step(2.5), 2.5);
  // New weights keep the damped frequency: the next run starts from it.
  filter.SetWeights(1, 5);
  const double a = std::exp(-0.2);
  EXPECT_NEAR(filter.Step(1000), a * 2.5 + (1 - a) * 1000, 1e-9);
}

}  // namespace
}  // namespace tolvane
