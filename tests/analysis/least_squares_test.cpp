#include "analysis/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/points.h"

namespace tolvane {
namespace {

// Points on f = 10 MHz + 2.5 Hz/s x t, one every half second from 0.5 s.
std::vector<MeasurementPoint> ExactLine(int n) {
  std::vector<MeasurementPoint> points;
  for (int i = 0; i < n; ++i) {
    const double t = 0.5 * (i + 1);
    points.emplace_back(t, 10e6 + 2.5 * t);
  }
  return points;
}

std::string SlopeText(const std::vector<MeasurementPoint>& points, int first, int second) {
  const auto fit = FitSlope(points, first, second);
  return fit ? SlopeResultText(*fit) : "no slope";
}

TEST(LeastSquaresTest, ExactLineGivesItsSlopeWhateverTheRangeAndOrder) {
  const std::vector<MeasurementPoint> points = ExactLine(16000);
  const std::pair<int, int> ranges[] = {{0, 1},         {1, 0},        {0, 15999},  {15999, 0},
                                        {15998, 15999}, {100, 5000},   {5000, 100}, {7000, 7002},
                                        {3, 12000},     {15000, 15900}};
  for (const auto& [first, second] : ranges) {
    const std::string text = SlopeText(points, first, second);
    EXPECT_EQ(text.substr(0, 11), "2.500 Hz/s ") << first << " to " << second << ": " << text;
  }
  // Either order gives the same result text.
  EXPECT_EQ(SlopeText(points, 100, 5000), SlopeText(points, 5000, 100));
}

TEST(LeastSquaresTest, ResultTextHasFixedUnits) {
  EXPECT_EQ(SlopeResultText({2.5, 10000125, 30}), "2.500 Hz/s   10.000125 MHz   30.0 s");
  EXPECT_EQ(SlopeResultText({-0.0004, 2500000, 0.04}), "-0.000 Hz/s   2.500000 MHz   0.0 s");

  // Five points about 30 s whose mean frequency is 10.000125 MHz.
  std::vector<MeasurementPoint> points;
  for (double t : {20.0, 25.0, 30.0, 35.0, 40.0}) points.emplace_back(t, 10000050 + 2.5 * t);
  EXPECT_EQ(SlopeText(points, 4, 0), "2.500 Hz/s   10.000125 MHz   30.0 s");
}

TEST(LeastSquaresTest, SumsCoverTheRangeBothEndsIncluded) {
  const std::vector<MeasurementPoint> points = {{1.0, 10.0}, {2.0, 20.0}, {3.0, 50.0}, {9.0, 0.0}};
  const LeastSquaresSums s = SumRange(points, 0, 2);
  EXPECT_EQ(s.S1, 3);
  EXPECT_EQ(s.St, 6);
  EXPECT_EQ(s.Stt, 14);
  EXPECT_EQ(s.Sf, 80);
  EXPECT_EQ(s.Sft, 10 + 40 + 150);
  EXPECT_FALSE(s.EqualTimes);
  // The fit of (1,10), (2,20), (3,50): slope 20, intercept -13.33...
  const auto line = SolveNormalEquations(s);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->Slope, 20, 1e-12);
  EXPECT_NEAR(line->Intercept, -40.0 / 3, 1e-12);
}

TEST(LeastSquaresTest, EliminationAgreesWithTheClosedForm) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-3, 3);
  std::vector<MeasurementPoint> points;
  for (int i = 0; i < 500; ++i) {
    const double t = 0.2 * i + 3;
    points.emplace_back(t, 5e6 - 0.75 * t + noise(random));
  }
  for (auto [lo, hi] : {std::pair{0, 499}, std::pair{10, 12}, std::pair{200, 260}}) {
    const LeastSquaresSums s = SumRange(points, lo, hi);
    const double closed = (s.S1 * s.Sft - s.St * s.Sf) / (s.S1 * s.Stt - s.St * s.St);
    const auto line = SolveNormalEquations(s);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->Slope, closed, 1e-6 * std::max(1.0, std::fabs(closed))) << lo << "-" << hi;
    EXPECT_NEAR(line->Intercept, (s.Sf - line->Slope * s.St) / s.S1, 1e-3);
  }
}

TEST(LeastSquaresTest, NoSlopeForOnePointOrEqualTimes) {
  const std::vector<MeasurementPoint> line = ExactLine(10);
  EXPECT_FALSE(FitSlope(line, 4, 4));

  // All times equal, frequencies different: the normal equations are
  // singular. At time 0 the first pivot is exactly zero.
  const std::vector<MeasurementPoint> atZero = {{0.0, 1e7}, {0.0, 1e7 + 3}};
  EXPECT_FALSE(SolveNormalEquations(SumRange(atZero, 0, 1)));
  EXPECT_FALSE(FitSlope(atZero, 0, 1));

  // At other times rounding can leave a tiny pivot; there is still no slope.
  for (double t : {0.1, 1.3, 30.0, 123.456, 7777.7}) {
    std::vector<MeasurementPoint> same;
    for (int i = 0; i < 7; ++i) same.emplace_back(t, 1e7 + 0.37 * i * i);
    EXPECT_FALSE(FitSlope(same, 0, 6)) << t;
    EXPECT_FALSE(FitSlope(same, 6, 2)) << t;
  }
}

}  // namespace
}  // namespace tolvane
