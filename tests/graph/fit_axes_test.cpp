#include "graph/fit_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

AxisScale Scale(double factor, const char* unit, int decimals) {
  return AxisScale{0, 1, decimals, factor, unit};
}

TEST(FitAxesTest, TextsHoldEveryPointInTheAxesUnits) {
  struct Case {
    std::vector<std::pair<double, double>> points;  // time, frequency
    double base;
    AxisScale time, frequency;
    const char *timeMin, *timeMax, *frequencyMin, *frequencyMax;
  };
  const Case cases[] = {
      // Rounded outwards on the zoom's decimals (0 more for time, 3 more for
      // frequency) when they resolve the range.
      {{{0.04, 10e6 - 120.4}, {905.2, 10e6 + 311.2}, {300, 10e6}},
       10e6,
       Scale(1, "s", 0),
       Scale(1, "Hz", 0),
       "0",
       "906 s",
       "-120.400",
       "311.200 Hz"},
      {{{60, 5e3}, {7200, 5.5e3}},
       0,
       Scale(60, "min", 1),
       Scale(1e3, "kHz", 0),
       "1.0",
       "120.0 min",
       "5.000",
       "5.500 kHz"},
      // A hertz of wander on an axis in megahertz: more decimals.
      {{{0, 10e6 + 0.25}, {1000, 10e6 + 1.75}},
       10e6,
       Scale(1, "s", 0),
       Scale(1e6, "MHz", 2),
       "0",
       "1000 s",
       "0.00000025",
       "0.00000175 MHz"},
      // One point: a last decimal either side.
      {{{5, 7}}, 0, Scale(1, "s", 0), Scale(1, "Hz", 1), "4", "6 s", "6.9999", "7.0001 Hz"},
  };
  for (const Case& c : cases) {
    std::vector<MeasurementPoint> points;
    for (const auto& [t, f] : c.points) points.emplace_back(t, f);
    const auto texts = FitAxisTexts(points, c.base, c.time, c.frequency);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->time.MinText.View(), c.timeMin);
    EXPECT_EQ(texts->time.MaxText.View(), c.timeMax);
    EXPECT_EQ(texts->frequency.MinText.View(), c.frequencyMin);
    EXPECT_EQ(texts->frequency.MaxText.View(), c.frequencyMax);
  }
}

TEST(FitAxesTest, TextsFitTheirFieldAndNoPointsGiveNone) {
  // 1 GHz on a hertz axis with its base at zero: the zoom's three extra
  // decimals would not fit 20 characters with the unit.
  std::vector<MeasurementPoint> points = {{0.0, 1e9 + 0.5}, {1.0, 1e9 + 0.75}};
  const auto texts = FitAxisTexts(points, 0, Scale(1, "s", 0), Scale(1, "Hz", 4));
  ASSERT_TRUE(texts);
  EXPECT_LE(std::string(texts->frequency.MaxText.View()).size(), 20u);
  EXPECT_EQ(texts->frequency.MaxText.View(), "1000000000.750000 Hz");
  EXPECT_FALSE(FitAxisTexts({}, 0, Scale(1, "s", 0), Scale(1, "Hz", 0)));
}

}  // namespace
}  // namespace tolvane
