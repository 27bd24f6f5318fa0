#include "analysis/stability_report.h"

#include <gtest/gtest.h>

namespace tolvane::analysis {
namespace {

TEST(StabilityReportTest, TableLinesWithFixedFormats) {
  const std::vector<DeviationPoint> points = {{1, 1, 999, 0, 0.2922319, 665.8, 0.2847, 0.3001},
                                              {1024, 1024, 2, 3, 1.5e-11, 1, 9e-12, 4.1e-10}};
  EXPECT_EQ(StabilityTable(points),
            "tau_s\tterms\tdeviation\tlower\tupper\n"
            "1.000000e+00\t999\t2.922319e-01\t2.847000e-01\t3.001000e-01\n"
            "1.024000e+03\t2\t1.500000e-11\t9.000000e-12\t4.100000e-10\n");
  EXPECT_EQ(StabilityTable(points, 3),
            "tau_s\tterms\tdeviation\tlower\tupper\n"
            "1.000e+00\t999\t2.922e-01\t2.847e-01\t3.001e-01\n"
            "1.024e+03\t2\t1.500e-11\t9.000e-12\t4.100e-10\n");
}

TEST(StabilityReportTest, StatisticsTableAndText) {
  RangeStatistics s;
  s.Count = 4;
  s.Mean = 10000012;
  s.Min = 10000010;
  s.Max = 10000015;
  s.PeakToPeak = 5;
  s.StdDev = 2.160246899;
  s.Slope = 1.4;
  s.SlopeUncertainty = 0.6480740698;
  s.ResidualScatter = 1.449137675;
  EXPECT_EQ(StatisticsTable(s),
            "count\t4\nmean_hz\t10000012\nstddev_hz\t2.160246899\nmin_hz\t10000010\n"
            "max_hz\t10000015\npeak_to_peak_hz\t5\nslope_hz_per_s\t1.4\n"
            "slope_uncertainty_hz_per_s\t0.6480740698\n");
  s.SlopeUncertainty.reset();
  EXPECT_NE(StatisticsTable(s).find("slope_uncertainty_hz_per_s\tnan\n"), std::string::npos);
  EXPECT_EQ(StatisticsText(s),
            "Points: 4\nMean: 10000012 Hz\nStandard deviation: 2.160246899 Hz\n"
            "Minimum: 10000010 Hz\nMaximum: 10000015 Hz\nPeak to peak: 5 Hz\n"
            "Slope: 1.4 Hz/s\nSlope uncertainty: not defined\nResidual scatter: 1.449137675 Hz");
}

TEST(StabilityReportTest, NamesOfTheChoicesReadBack) {
  for (const auto kind : {DeviationKind::Overlapping, DeviationKind::NonOverlapping,
                          DeviationKind::Modified, DeviationKind::Time}) {
    EXPECT_EQ(DeviationKindNamed(ShortName(kind)), kind);
  }
  for (const auto set : {TauSet::Octave, TauSet::Decade, TauSet::All}) {
    EXPECT_EQ(TauSetNamed(ShortName(set)), set);
  }
  EXPECT_EQ(ShortName(DeviationKind::Overlapping), "oadev");
  EXPECT_EQ(ShortName(TauSet::Decade), "decade");
  EXPECT_FALSE(DeviationKindNamed("ADEV"));
  EXPECT_FALSE(TauSetNamed(""));
}

}  // namespace
}  // namespace tolvane::analysis
