#include "data/text_export.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "data/quantity_texts.h"
#include "support/axis_builder.h"

namespace tolvane {
namespace {

using testing::FrequencyScaleOf;
using testing::TimeScaleOf;

constexpr std::string_view kDefaultHeading =
    "Tolvane\r\n"
    "\r\n"
    "Period:   1.0\r\n"
    "\r\n"
    "Time\tFrequency\r\n"
    "[s]\t[MHz]\r\n";

TEST(TextExportTest, EmptyExperimentGivesTheSixHeadingLines) {
  const std::string text =
      ExportText(Points(), DefaultMeasurementSettings(), TimeScaleOf("0", "100 s"),
                 FrequencyScaleOf("0", "20 MHz"), 0);
  EXPECT_EQ(text, kDefaultHeading);
}

TEST(TextExportTest, PointLinesOnTheDefaultAxes) {
  Points points;
  points.Append(MeasurementPoint(12.5, 10.25e6));
  points.Append(MeasurementPoint(0.0, 0.0));
  points.Append(MeasurementPoint(123456.5, 1.5e6));  // wider than its column
  const std::string text =
      ExportText(points, DefaultMeasurementSettings(), TimeScaleOf("0", "100 s"),
                 FrequencyScaleOf("0", "20 MHz"), 0);
  EXPECT_EQ(text, std::string(kDefaultHeading) +
                      "   12.5\t10.250000\r\n"
                      "    0.0\t 0.000000\r\n"
                      "123456.5\t 1.500000\r\n");
}

TEST(TextExportTest, DescriptionPeriodUnitsAndBaseFrequency) {
  MeasurementSettings settings = DefaultMeasurementSettings();
  settings.Description.Assign("Run 3\r\nquartz B, 20 C");
  settings.Period = Real48(0.5);
  Points points;
  const double base = 10e6;
  points.Append(MeasurementPoint(90.0, base + 250));  // 1.5 min, +0.25 kHz
  points.Append(MeasurementPoint(120.0, base));       // exactly the base frequency
  points.Append(MeasurementPoint(150.0, base - 250));

  const std::string text = ExportText(points, settings, TimeScaleOf("0", "2 min"),
                                      FrequencyScaleOf("-1 kHz", "1 kHz"), base);
  EXPECT_EQ(text,
            "Tolvane\r\n"
            "Run 3\r\n"
            "quartz B, 20 C\r\n"
            "Period:   0.5\r\n"
            "\r\n"
            "Time\tFrequency\r\n"
            "[min]\t[kHz]\r\n"
            "  1.500\t0.2500000\r\n"
            "  2.000\t0.0000000\r\n"
            "  2.500\t-0.2500000\r\n");
}

TEST(TextExportTest, SpaceNeededIsFullThirtyTwoBitArithmetic) {
  EXPECT_EQ(ExportSpaceNeeded(0), 1000u);
  EXPECT_EQ(ExportSpaceNeeded(1765), 32770u);  // past what 16 bits can hold
  EXPECT_EQ(ExportSpaceNeeded(16000), 289000u);
  EXPECT_EQ(ExportSpaceNeeded(-1), 1000u);
}

}  // namespace
}  // namespace tolvane
