#include "analysis/stability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tolvane::analysis {
namespace {

// The 1000 fractional frequencies of the published reference data: a
// multiplicative congruential generator from 1234567890, the first value
// being the seed itself.
std::vector<double> ReferenceData() {
  std::vector<double> y;
  std::uint64_t n = 1234567890;
  for (int i = 0; i < 1000; ++i) {
    y.push_back(static_cast<double>(n) / 2147483647.0);
    n = 16807 * n % 2147483647;
  }
  return y;
}

// Readings of frequency 1 + y at one per second from `start`, read with a
// nominal frequency of 1 Hz.
void AppendReadings(std::vector<MeasurementPoint>& points, std::span<const double> y,
                    double start) {
  for (std::size_t i = 0; i < y.size(); ++i) {
    points.emplace_back(start + static_cast<double>(i), 1.0 + y[i]);
  }
}

StabilityOptions Options(DeviationKind kind, TauSet taus = TauSet::Octave) {
  StabilityOptions options;
  options.Kind = kind;
  options.Taus = taus;
  options.Series.Nominal = 1.0;
  return options;
}

const DeviationPoint* AtFactor(const StabilityResult& result, int m) {
  for (const DeviationPoint& p : result.Points) {
    if (p.Factor == m) return &p;
  }
  return nullptr;
}

TEST(StabilityTest, ReferenceDataGiveThePublishedDeviations) {
  struct Case {
    DeviationKind kind;
    double at1, at10, at100;
  };
  const Case cases[] = {
      {DeviationKind::NonOverlapping, 2.922319e-01, 9.965736e-02, 3.897804e-02},
      {DeviationKind::Overlapping, 2.922319e-01, 9.159953e-02, 3.241343e-02},
      {DeviationKind::Modified, 2.922319e-01, 6.172376e-02, 2.170921e-02},
      {DeviationKind::Time, 1.687202e-01, 3.563623e-01, 1.253382e+00},
  };
  std::vector<MeasurementPoint> points;
  AppendReadings(points, ReferenceData(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const auto result = ComputeStability(points, Options(c.kind, TauSet::Decade));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Tau0, 1);
    EXPECT_EQ(result->Breaks, 0);
    const std::pair<int, double> expected[] = {{1, c.at1}, {10, c.at10}, {100, c.at100}};
    for (const auto& [m, value] : expected) {
      const DeviationPoint* p = AtFactor(*result, m);
      ASSERT_NE(p, nullptr) << m;
      EXPECT_EQ(p->Tau, m);
      EXPECT_EQ(p->SkippedTerms, 0);
      EXPECT_NEAR(p->Deviation / value, 1.0, 1e-4) << m;
      EXPECT_LT(p->Lower, p->Deviation);
      EXPECT_GT(p->Upper, p->Deviation);
    }
  }
}

// The deviations worked out straight from their definitions over averages
// of the readings, every window checked for a break: the reference that the
// running sums must agree with.
double DirectDeviation(const FrequencySeries& s, DeviationKind kind, int m, int& terms) {
  const int n = static_cast<int>(s.Y.size());
  const auto average = [&](int first) {
    double sum = 0;
    for (int i = first; i < first + m; ++i) sum += s.Y[i];
    return sum / m;
  };
  const auto broken = [&](int first, int last) {
    for (const int b : s.BreakAfter) {
      if (b >= first && b < last) return true;
    }
    return false;
  };
  double squares = 0;
  terms = 0;
  if (kind == DeviationKind::Overlapping || kind == DeviationKind::NonOverlapping) {
    const int step = kind == DeviationKind::Overlapping ? 1 : m;
    for (int i = 0; i + 2 * m <= n; i += step) {
      if (broken(i, i + 2 * m - 1)) continue;
      const double d = average(i + m) - average(i);
      squares += d * d;
      ++terms;
    }
    return std::sqrt(squares / (2.0 * terms));
  }
  for (int j = 0; j + 3 * m - 1 <= n; ++j) {
    if (broken(j, j + 3 * m - 2)) continue;
    double sum = 0;
    for (int i = j; i < j + m; ++i) sum += average(i + m) - average(i);
    squares += (sum / m) * (sum / m);
    ++terms;
  }
  const double mdev = std::sqrt(squares / (2.0 * terms));
  return kind == DeviationKind::Time ? mdev * m * s.Tau0 / std::sqrt(3.0) : mdev;
}

TEST(StabilityTest, RunningSumsAgreeWithTheDefinitionsAcrossBreaks) {
  FrequencySeries series;
  series.Tau0 = 2;
  series.Y = ReferenceData();
  series.Y.resize(90);
  series.BreakAfter = {0, 17, 18, 60};
  const StabilityAnalysis analysis(series);
  EXPECT_EQ(analysis.Breaks(), 4);
  for (const DeviationKind kind : {DeviationKind::Overlapping, DeviationKind::NonOverlapping,
                                   DeviationKind::Modified, DeviationKind::Time}) {
    const auto points = analysis.Compute(kind, TauSet::All);
    ASSERT_FALSE(points.empty());
    int expectedFactor = 0;
    for (const DeviationPoint& p : points) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " m=" << p.Factor);
      int terms = 0;
      const double direct = DirectDeviation(series, kind, p.Factor, terms);
      EXPECT_EQ(p.Terms, terms);
      EXPECT_GE(p.Terms, 2);
      EXPECT_GT(p.SkippedTerms, 0);
      EXPECT_NEAR(p.Deviation / direct, 1.0, 1e-9);
      EXPECT_EQ(p.Tau, 2.0 * p.Factor);
      EXPECT_GT(p.Factor, expectedFactor);
      expectedFactor = p.Factor;
    }
  }
}

TEST(StabilityTest, BreakInARunLeavesItsTermsOutAndCountsThem) {
  // The reference data recorded in two halves with 101 s between them: each
  // deviation is the two halves' terms pooled, none reaching across.
  const std::vector<double> y = ReferenceData();
  const std::span<const double> first(y.data(), 500), second(y.data() + 500, 500);
  std::vector<MeasurementPoint> whole, front, back;
  AppendReadings(whole, first, 0);
  AppendReadings(whole, second, 600);
  AppendReadings(front, first, 0);
  AppendReadings(back, second, 0);
  struct Case {
    DeviationKind kind;
    int skippedPerFactor;  // windows of 2m or 3m - 1 readings over one break
    int skippedConstant;
  };
  const Case cases[] = {{DeviationKind::Overlapping, 2, -1},
                        {DeviationKind::NonOverlapping, 0, 1},
                        {DeviationKind::Modified, 3, -2},
                        {DeviationKind::Time, 3, -2}};
  for (const Case& c : cases) {
    const auto all = ComputeStability(whole, Options(c.kind, TauSet::All));
    const auto a = ComputeStability(front, Options(c.kind, TauSet::All));
    const auto b = ComputeStability(back, Options(c.kind, TauSet::All));
    ASSERT_TRUE(all && a && b);
    EXPECT_EQ(all->Tau0, 1);
    EXPECT_EQ(all->Breaks, 1);
    // Factors that divide 500, so that the adjacent averages of the second
    // half line up with those of the whole.
    for (const int m : {1, 2, 4, 10, 20, 50, 100}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " m=" << m);
      const DeviationPoint* p = AtFactor(*all, m);
      const DeviationPoint* pa = AtFactor(*a, m);
      const DeviationPoint* pb = AtFactor(*b, m);
      ASSERT_TRUE(p && pa && pb);
      EXPECT_EQ(p->SkippedTerms, c.skippedPerFactor * m + c.skippedConstant);
      EXPECT_EQ(p->Terms, pa->Terms + pb->Terms);
      const double pooled =
          (pa->Deviation * pa->Deviation * pa->Terms + pb->Deviation * pb->Deviation * pb->Terms) /
          (pa->Terms + pb->Terms);
      EXPECT_NEAR(p->Deviation / std::sqrt(pooled), 1.0, 1e-9);
    }
  }
}

TEST(StabilityTest, FactorsWithFewerThanTwoTermsAreLeftOut) {
  FrequencySeries series;
  series.Y = {0.1, 0.4, 0.2, 0.9, 0.3, 0.5, 0.7};
  const StabilityAnalysis analysis(series);
  struct Case {
    DeviationKind kind;
    std::vector<std::pair<int, int>> factorsAndTerms;
  };
  const Case cases[] = {
      {DeviationKind::Overlapping, {{1, 6}, {2, 4}, {3, 2}}},
      {DeviationKind::NonOverlapping, {{1, 6}, {2, 2}}},
      {DeviationKind::Modified, {{1, 6}, {2, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const DeviationPoint& p : analysis.Compute(c.kind, TauSet::All)) {
      got.emplace_back(p.Factor, p.Terms);
    }
    EXPECT_EQ(got, c.factorsAndTerms) << static_cast<int>(c.kind);
  }
  // A break in the middle leaves no factor above 1 two whole windows.
  series.BreakAfter = {3};
  const auto broken = StabilityAnalysis(series).Compute(DeviationKind::Overlapping, TauSet::All);
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0].Terms, 5);
  EXPECT_EQ(broken[0].SkippedTerms, 1);
  EXPECT_TRUE(
      StabilityAnalysis(FrequencySeries{}).Compute(DeviationKind::Modified, TauSet::All).empty());
}

TEST(StabilityTest, LinearDriftVanishesOnceRemoved) {
  // 1/16 Hz per second on 10 MHz, exact in the stored readings: the Allan
  // deviation of a drift D is D tau / (sqrt 2 f0); removed, nothing is left.
  std::vector<MeasurementPoint> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(i, 10e6 + 0.0625 * i);
  for (const DeviationKind kind : {DeviationKind::Overlapping, DeviationKind::NonOverlapping,
                                   DeviationKind::Modified, DeviationKind::Time}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StabilityOptions options = Options(kind);
    options.Series.Nominal = 10e6;
    const auto kept = ComputeStability(points, options);
    options.Series.RemoveDrift = true;
    const auto removed = ComputeStability(points, options);
    ASSERT_TRUE(kept && removed);
    ASSERT_EQ(kept->Points.size(), removed->Points.size());
    for (std::size_t i = 0; i < kept->Points.size(); ++i) {
      const DeviationPoint& k = kept->Points[i];
      if (kind == DeviationKind::Overlapping || kind == DeviationKind::NonOverlapping) {
        EXPECT_NEAR(k.Deviation / (0.0625 * k.Tau / (std::sqrt(2.0) * 10e6)), 1.0, 1e-6);
      }
      EXPECT_GT(k.Deviation, 1e-11);
      EXPECT_LT(removed->Points[i].Deviation, 1e-8 * k.Deviation);
    }
  }
}

TEST(StabilityTest, NominalFrequencySpacingAndBreaksOfTheReadings) {
  // Spacings 2, 2, 2, 14, 2, 2, 1: tau0 is their median, 2 s, and only the
  // 14 s step is a break.
  const double times[] = {0, 2, 4, 6, 20, 22, 24, 25};
  std::vector<MeasurementPoint> points;
  for (int i = 0; i < 8; ++i) points.emplace_back(times[i], 5e6 + i);
  struct Case {
    std::optional<double> nominal;
    double base;
    double f0;
  };
  const Case cases[] = {
      {10e6, 5e6, 10e6}, {std::nullopt, 5e6 + 2, 5e6 + 2}, {std::nullopt, 0, 5e6 + 3.5}};
  for (const Case& c : cases) {
    const auto series = MakeFrequencySeries(points, {c.nominal, c.base, false});
    ASSERT_TRUE(series);
    EXPECT_EQ(series->F0, c.f0);
    EXPECT_EQ(series->Tau0, 2);
    EXPECT_EQ(series->BreakAfter, std::vector<int>{3});
    ASSERT_EQ(series->Y.size(), 8u);
    EXPECT_DOUBLE_EQ(series->Y[7], (5e6 + 7 - c.f0) / c.f0);
  }
  // An even number of spacings: the median is the middle two's mean.
  const std::vector<MeasurementPoint> uneven = {
      {0.0, 1.0}, {1.0, 1.0}, {3.0, 1.0}, {6.0, 1.0}, {10.0, 1.0}};
  EXPECT_EQ(MakeFrequencySeries(uneven, {})->Tau0, 2.5);

  // What cannot be analysed: one reading, readings at one time, f0 zero.
  EXPECT_FALSE(MakeFrequencySeries(std::span(points).first(1), {}));
  EXPECT_FALSE(MakeFrequencySeries(std::vector<MeasurementPoint>{{1.0, 5.0}, {1.0, 6.0}}, {}));
  EXPECT_FALSE(MakeFrequencySeries(points, {0.0, 0, false}));
  EXPECT_FALSE(MakeFrequencySeries(std::vector<MeasurementPoint>{{0.0, 0.0}, {1.0, 0.0}}, {}));
}

TEST(StabilityTest, TauSets) {
  EXPECT_EQ(AveragingFactors(TauSet::Octave, 10), (std::vector<int>{1, 2, 4, 8}));
  EXPECT_EQ(AveragingFactors(TauSet::Octave, 8), (std::vector<int>{1, 2, 4, 8}));
  EXPECT_EQ(AveragingFactors(TauSet::Decade, 500),
            (std::vector<int>{1, 2, 4, 10, 20, 40, 100, 200, 400}));
  EXPECT_EQ(AveragingFactors(TauSet::Decade, 3), (std::vector<int>{1, 2}));
  EXPECT_EQ(AveragingFactors(TauSet::All, 5), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(AveragingFactors(TauSet::Octave, 0).empty());
  EXPECT_EQ(AveragingFactors(TauSet::Octave, 2147483647).size(), 31u);
}

// The modified Allan deviation of white frequency noise of unit variance:
// a term weights the readings by a box of m ones convolved with (-1 x m,
// +1 x m), so its variance is the sum of the squared weights, over 2 m^4.
double WhiteNoiseModifiedDeviation(int m) {
  double squares = 0;
  for (int l = 0; l < 3 * m - 1; ++l) {
    double w = 0;
    for (int i = 0; i < m; ++i) {
      if (l - i >= 0 && l - i < 2 * m) w += l - i < m ? -1 : 1;
    }
    squares += w * w;
  }
  return std::sqrt(squares / (2.0 * m * m * m * m));
}

TEST(StabilityTest, BoundsHoldTheTrueDeviationAboutTwoTimesInThree) {
  // White frequency noise of unit variance: the Allan deviation at factor m
  // is 1 / sqrt(m). Over many runs the 68.3 % interval must hold the true
  // value about as often as it says.
  std::mt19937_64 random(20240611);
  std::normal_distribution<double> noise;
  const int runs = 400;
  struct Tally {
    DeviationKind kind;
    int m;
    int inside = 0;
  };
  Tally tallies[] = {{DeviationKind::Overlapping, 1},    {DeviationKind::Overlapping, 8},
                     {DeviationKind::Overlapping, 64},   {DeviationKind::NonOverlapping, 1},
                     {DeviationKind::NonOverlapping, 8}, {DeviationKind::NonOverlapping, 64},
                     {DeviationKind::Modified, 1},       {DeviationKind::Modified, 8},
                     {DeviationKind::Modified, 64}};
  FrequencySeries series;
  series.Y.resize(1000);
  for (int run = 0; run < runs; ++run) {
    for (double& y : series.Y) y = noise(random);
    const StabilityAnalysis analysis(series);
    for (Tally& t : tallies) {
      const auto p = analysis.At(t.kind, t.m);
      ASSERT_TRUE(p);
      const double truth = t.kind == DeviationKind::Modified ? WhiteNoiseModifiedDeviation(t.m)
                                                             : 1.0 / std::sqrt(t.m);
      if (p->Lower <= truth && truth <= p->Upper) ++t.inside;
    }
  }
  for (const Tally& t : tallies) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(t.kind) << " m=" << t.m);
    EXPECT_NEAR(static_cast<double>(t.inside) / runs, 0.683, 0.075);
  }
}

}  // namespace
}  // namespace tolvane::analysis
