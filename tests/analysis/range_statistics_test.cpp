#include "analysis/range_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tolvane::analysis {
namespace {

std::vector<MeasurementPoint> Readings(std::initializer_list<std::pair<double, double>> pairs) {
  std::vector<MeasurementPoint> points;
  for (const auto& [t, f] : pairs) points.emplace_back(t, f);
  return points;
}

TEST(RangeStatisticsTest, SmallRangeWorkedOutByHand) {
  // Deviations from the mean 10000012: -2, 0, -1, 3 (squares 14); times
  // 0..3 about 1.5 (squares 5); cross sum 7, so the slope is 7/5 = 1.4 Hz/s;
  // residuals 0.1, 0.7, -1.7, 0.9 (squares 4.2), variance 4.2 / 2 = 2.1.
  const auto points = Readings({{0, 10000010}, {1, 10000012}, {2, 10000011}, {3, 10000015}});
  const auto s = ComputeRangeStatistics(points);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Count, 4);
  EXPECT_DOUBLE_EQ(s->Mean, 10000012);
  EXPECT_DOUBLE_EQ(s->Min, 10000010);
  EXPECT_DOUBLE_EQ(s->Max, 10000015);
  EXPECT_DOUBLE_EQ(s->PeakToPeak, 5);
  ASSERT_TRUE(s->StdDev && s->Slope && s->SlopeUncertainty && s->ResidualScatter);
  EXPECT_NEAR(*s->StdDev, std::sqrt(14.0 / 3.0), 1e-9);
  EXPECT_NEAR(*s->Slope, 1.4, 1e-9);
  EXPECT_NEAR(*s->SlopeUncertainty, std::sqrt(2.1 / 5.0), 1e-9);
  EXPECT_NEAR(*s->ResidualScatter, std::sqrt(2.1), 1e-9);
}

TEST(RangeStatisticsTest, WhatFewReadingsCannotGive) {
  EXPECT_FALSE(ComputeRangeStatistics({}));

  const auto one = ComputeRangeStatistics(Readings({{5, 100}}));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Count, 1);
  EXPECT_EQ(one->Mean, 100);
  EXPECT_EQ(one->PeakToPeak, 0);
  EXPECT_FALSE(one->StdDev);
  EXPECT_FALSE(one->Slope);

  // Two readings: a line through both, but nothing left to judge it by.
  const auto two = ComputeRangeStatistics(Readings({{1, 100}, {3, 104}}));
  ASSERT_TRUE(two && two->Slope && two->StdDev);
  EXPECT_DOUBLE_EQ(*two->Slope, 2);
  EXPECT_DOUBLE_EQ(*two->StdDev, std::sqrt(8.0));
  EXPECT_FALSE(two->SlopeUncertainty);
  EXPECT_FALSE(two->ResidualScatter);

  // All at one time: no slope, but the spread is still there.
  const auto same = ComputeRangeStatistics(Readings({{2, 100}, {2, 101}, {2, 105}}));
  ASSERT_TRUE(same && same->StdDev);
  EXPECT_FALSE(same->Slope);
  EXPECT_FALSE(same->SlopeUncertainty);
  EXPECT_FALSE(FitDriftLine(Readings({{2, 100}, {2, 101}})));
}

TEST(RangeStatisticsTest, MillihertzNearTenMegahertzKeepTheirDigits) {
  // An exact line of 1/16 Hz per second on 10 MHz: no residual scatter, and
  // the slope to the last digits.
  std::vector<MeasurementPoint> points;
  for (int i = 0; i < 2000; ++i) points.emplace_back(i * 0.5, 10e6 + 0.0625 * i * 0.5);
  const auto s = ComputeRangeStatistics(points);
  ASSERT_TRUE(s && s->Slope && s->ResidualScatter);
  EXPECT_NEAR(*s->Slope, 0.0625, 1e-12);
  EXPECT_LT(*s->ResidualScatter, 1e-8);
  const auto line = FitDriftLine(points);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->At(100), 10e6 + 6.25, 1e-8);
}

TEST(RangeStatisticsTest, PointsBetweenTakeTheClosedRange) {
  const auto points = Readings({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  struct Case {
    std::optional<double> from, to;
    std::vector<double> times;
  };
  const Case cases[] = {
      {1.0, 3.0, {1, 2, 3}},
      {std::nullopt, 1.0, {0, 1}},
      {3.0, std::nullopt, {3, 4}},
      {std::nullopt, std::nullopt, {0, 1, 2, 3, 4}},
      {3.5, 3.9, {}},
      {3.0, 1.0, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> times;
    for (const auto& p : PointsBetween(points, c.from, c.to)) times.push_back(p.Time.ToDouble());
    EXPECT_EQ(times, c.times);
  }
}

}  // namespace
}  // namespace tolvane::analysis
