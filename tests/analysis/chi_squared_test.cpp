#include "analysis/chi_squared.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane::analysis {
namespace {

TEST(ChiSquaredTest, IncompleteGammaMatchesClosedForms) {
  // P(1, x) = 1 - e^-x and P(1/2, x) = erf(sqrt x), on both sides of x = a + 1
  // where the series gives way to the continued fraction.
  for (const double x : {1e-6, 0.1, 0.5, 1.0, 1.9, 2.1, 5.0, 20.0, 60.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(RegularizedGammaP(1.0, x), 1.0 - std::exp(-x), 1e-14);
    EXPECT_NEAR(RegularizedGammaQ(1.0, x) / std::exp(-x), 1.0, 1e-12);
    EXPECT_NEAR(RegularizedGammaP(0.5, x), std::erf(std::sqrt(x)), 1e-14);
    EXPECT_NEAR(RegularizedGammaQ(0.5, x) / std::erfc(std::sqrt(x)), 1.0, 1e-12);
  }
  // P(3, x) = 1 - e^-x (1 + x + x^2 / 2).
  for (const double x : {0.3, 3.9, 4.1, 12.0}) {
    EXPECT_NEAR(RegularizedGammaP(3.0, x), 1.0 - std::exp(-x) * (1 + x + x * x / 2), 1e-14);
  }
  EXPECT_EQ(RegularizedGammaP(2.0, 0.0), 0.0);
  EXPECT_EQ(RegularizedGammaQ(2.0, 0.0), 1.0);
}

TEST(ChiSquaredTest, QuantilesMatchTheTables) {
  struct Case {
    double p;
    double dof;
    double x;
  };
  const Case cases[] = {
      {0.95, 1, 3.841459},  {0.05, 1, 0.00393214},   {0.5, 1, 0.4549364},
      {0.95, 2, 5.991465},  {0.05, 2, 0.1025866},    {0.95, 10, 18.307038},
      {0.05, 10, 3.940299}, {0.95, 100, 124.342113}, {0.05, 100, 77.929465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.dof);
    EXPECT_NEAR(ChiSquaredQuantile(c.p, c.dof) / c.x, 1.0, 2e-6);
  }
  // Two degrees of freedom have the closed form -2 ln(1 - p).
  for (const double p : {1e-9, 0.1585, 0.5, 0.8415, 1 - 1e-9}) {
    EXPECT_NEAR(ChiSquaredQuantile(p, 2) / (-2 * std::log1p(-p)), 1.0, 1e-10);
  }
}

TEST(ChiSquaredTest, QuantileInvertsTheDistributionForAnyDegreesOfFreedom) {
  for (const double dof : {0.3, 1.0, 2.7, 41.5, 665.78, 12000.0}) {
    for (const double p : {0.001, 0.1585, 0.5, 0.8415, 0.999}) {
      SCOPED_TRACE(testing::Message() << dof << " " << p);
      const double x = ChiSquaredQuantile(p, dof);
      ASSERT_TRUE(x > 0);
      EXPECT_NEAR(ChiSquaredCdf(x, dof), p, 1e-10);
    }
  }
}

TEST(ChiSquaredTest, RefusesArgumentsOutsideTheDomain) {
  EXPECT_TRUE(std::isnan(ChiSquaredQuantile(0.0, 5)));
  EXPECT_TRUE(std::isnan(ChiSquaredQuantile(1.0, 5)));
  EXPECT_TRUE(std::isnan(ChiSquaredQuantile(0.5, 0)));
  EXPECT_TRUE(std::isnan(ChiSquaredQuantile(0.5, NAN)));
  EXPECT_TRUE(std::isnan(RegularizedGammaP(-1, 1)));
  EXPECT_TRUE(std::isnan(RegularizedGammaQ(1, -1)));
}

}  // namespace
}  // namespace tolvane::analysis
