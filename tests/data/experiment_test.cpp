#include "data/experiment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/axis_builder.h"
#include "support/temp_folder.h"

namespace tolvane {
namespace {

using testing::Texts;

bool SameScale(const AxisScale& a, const AxisScale& b) {
  return a.Min == b.Min && a.Max == b.Max && a.Decimals == b.Decimals &&
         a.UnitFactor == b.UnitFactor && a.UnitName == b.UnitName;
}

// Texts are taken only together with the scale they give.
TEST(ExperimentTest, TextSettersParseOrChangeNothing) {
  const struct {
    const char* min;
    const char* max;
    bool time, frequency;
  } cases[] = {
      {"0", "2 min", true, false},
      {"-5", "5 kHz", false, true},
      {"5 s", "5 s", false, false},
      {"0 s", "100", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.min) + " / " + c.max);
    Experiment e;
    const MeasurementSettings before = e.Settings();
    const AxisScale time = e.TimeScale();
    const AxisScale frequency = e.FrequencyScale();
    EXPECT_EQ(e.SetTimeTexts(Texts(c.min, c.max)), c.time);
    EXPECT_EQ(e.SetFrequencyTexts(Texts(c.min, c.max)), c.frequency);
    EXPECT_EQ(e.Settings().TimeTexts.MaxText.View(), c.time ? c.max : "100 s");
    EXPECT_EQ(e.Settings().FrequencyTexts.MaxText.View(), c.frequency ? c.max : "20 MHz");
    EXPECT_TRUE(SameScale(e.TimeScale(), c.time ? testing::TimeScaleOf(c.min, c.max) : time));
    EXPECT_TRUE(SameScale(e.FrequencyScale(),
                          c.frequency ? testing::FrequencyScaleOf(c.min, c.max) : frequency));
    if (!c.time && !c.frequency) {
      EXPECT_EQ(std::memcmp(&e.Settings(), &before, sizeof before), 0);
    }
  }
  Experiment e;
  EXPECT_TRUE(e.SetBaseFrequencyText("10.5 MHz"));
  EXPECT_EQ(e.BaseFrequency(), 10.5e6);
  for (const char* refused : {"-1 Hz", "100", ""}) {
    EXPECT_FALSE(e.SetBaseFrequencyText(refused)) << refused;
    EXPECT_EQ(e.Settings().BaseFrequencyText.View(), "10.5 MHz");
    EXPECT_EQ(e.BaseFrequency(), 10.5e6);
  }
}

// A stored block whose texts do not parse gets the default texts of those
// fields and keeps the others byte for byte.
TEST(ExperimentTest, SettingsThatDoNotParseFallBackToTheDefaultTexts) {
  MeasurementSettings stored = DefaultMeasurementSettings();
  stored.TimeTexts = Texts("5 s", "5 s");
  stored.FrequencyTexts = Texts("-1 kHz", "1 kHz");
  stored.BaseFrequencyText.Assign("ten MHz");
  stored.Description.Assign("kept");
  Experiment e;
  e.SetSettings(stored);
  EXPECT_EQ(e.Settings().TimeTexts.MaxText.View(), "100 s");
  EXPECT_EQ(e.TimeScale().Max, 100);
  EXPECT_EQ(std::memcmp(&e.Settings().FrequencyTexts, &stored.FrequencyTexts,
                        sizeof stored.FrequencyTexts),
            0);
  EXPECT_EQ(e.FrequencyScale().Min, -1000);
  EXPECT_EQ(e.Settings().BaseFrequencyText.View(), "0 Hz");
  EXPECT_EQ(e.BaseFrequency(), 0);
  EXPECT_EQ(e.Settings().Description.View(), "kept");
}

TEST(ExperimentTest, StoredPeriodsAreHeldToTheRangeOfTheDialogs) {
  const struct {
    double stored, held;
  } cases[] = {
      {0, 0.055}, {-1, 0.055}, {0.05, 0.055}, {0.055, 0.055}, {0.06, 0.06},
      {1, 1},     {100, 100},  {100.5, 100},  {1e12, 100},
  };
  for (const auto& c : cases) {
    MeasurementSettings stored = DefaultMeasurementSettings();
    stored.Period = Real48(c.stored);
    Experiment e;
    e.SetSettings(stored);
    EXPECT_EQ(e.Settings().Period, Real48(c.held)) << c.stored;
  }
}

TEST(ExperimentTest, NewAndRunStartTheTimeAxisAtZero) {
  Experiment e;
  ASSERT_TRUE(e.SetTimeTexts(Texts("10 s", "2 min")));
  e.BeginRun();
  EXPECT_EQ(e.Settings().TimeTexts.MinText.View(), "0");
  EXPECT_EQ(e.Settings().TimeTexts.MaxText.View(), "2 min");
  EXPECT_EQ(e.TimeScale().Min, 0);
  EXPECT_TRUE(e.IsModified());
  EXPECT_TRUE(e.IsUntitled());
  // A maximum of zero leaves no axis from zero: the default time axis stands in.
  ASSERT_TRUE(e.SetTimeTexts(Texts("5 s", "0 s")));
  e.Clear();
  EXPECT_EQ(e.Settings().TimeTexts.MinText.View(), "0");
  EXPECT_EQ(e.Settings().TimeTexts.MaxText.View(), "100 s");
  EXPECT_EQ(e.TimeScale().Max, 100);
  EXPECT_FALSE(e.IsModified());
}

TEST(ExperimentTest, FileStateFollowsSavesAndLoads) {
  testing::TempFolder folder;
  const auto path = folder / "run.tvd";
  testing::WriteText(path, "x");
  Experiment e;
  EXPECT_TRUE(e.Record(MeasurementPoint(1.0, 10e6)));
  EXPECT_TRUE(e.IsModified());
  EXPECT_FALSE(e.IsBoundTo(path));  // untitled
  e.MarkSaved(path);
  EXPECT_FALSE(e.IsModified());
  EXPECT_FALSE(e.IsUntitled());
  EXPECT_EQ(e.FileTitle(), "run.tvd");
  EXPECT_TRUE(e.IsBoundTo(path));
  EXPECT_TRUE(e.IsBoundTo(folder.Path() / "." / "run.tvd"));
  EXPECT_FALSE(e.IsBoundTo(folder / "run.txt"));
  e.Record(MeasurementPoint(2.0, 10e6));  // recorded after the save: unsaved again
  EXPECT_TRUE(e.IsModified());

  // A read file brings its settings and its own collection; a refused one
  // changes nothing.
  std::string problem;
  EXPECT_FALSE(e.Read(std::vector<std::uint8_t>{50, 0}, folder / "bad.tvd", &problem));
  EXPECT_EQ(problem, "it is truncated");
  EXPECT_EQ(e.Points().Count(), 2);
  EXPECT_EQ(e.FileTitle(), "run.tvd");
  Points stored(3, 7);
  stored.Append(MeasurementPoint(0.5, 1e6));
  MeasurementSettings settings = DefaultMeasurementSettings();
  settings.Description.Assign("from the file");
  ASSERT_TRUE(e.Read(WriteExperiment(stored, settings), folder / "other.tvd", &problem));
  EXPECT_EQ(e.Points().Count(), 1);
  EXPECT_EQ(e.Points().Capacity(), 3);
  EXPECT_EQ(e.Points().GrowthStep(), 7);
  EXPECT_EQ(e.Settings().Description.View(), "from the file");
  EXPECT_EQ(e.FileTitle(), "other.tvd");
  EXPECT_FALSE(e.IsModified());
  e.Clear();
  EXPECT_TRUE(e.IsUntitled());
  EXPECT_EQ(e.FileTitle(), "");
  EXPECT_EQ(e.Points().Count(), 0);
}

}  // namespace
}  // namespace tolvane
