#include "graph/zoom.h"

#include <gtest/gtest.h>

#include <string>

#include "data/quantity_texts.h"
#include "graph/plot_geometry.h"
#include "support/axis_builder.h"
#include "support/recording_context.h"
#include "units/quantity.h"

namespace tolvane {
namespace {

using platform::Point;
using platform::Rect;

using testing::Texts;

class ZoomTest : public ::testing::Test {
 protected:
  ZoomTest() {
    EXPECT_TRUE(ParseTimeRange(timeTexts, time));
    EXPECT_TRUE(ParseFrequencyRange(frequencyTexts, frequency));
  }
  const Rect plot = SetPlotRect(640, 480);  // (100, 70, 620, 455)
  AxisTexts timeTexts = Texts("0", "100 s");
  AxisTexts frequencyTexts = Texts("0", "20 MHz");
  AxisScale time;
  AxisScale frequency;
};

TEST_F(ZoomTest, BandOnDefaultAxesGivesTheseTextsAndTwoDecimals) {
  const ZoomTexts z = ZoomAxisTexts(plot, time, frequency, {152, 147}, {256, 301});
  EXPECT_EQ(z.time.MinText.Str(), "10.0");
  EXPECT_EQ(z.time.MaxText.Str(), "30.0 s");
  EXPECT_EQ(z.frequency.MinText.Str(), "8.00000");
  EXPECT_EQ(z.frequency.MaxText.Str(), "16.00000 MHz");

  AxisScale t, f;
  ASSERT_TRUE(ParseTimeRange(z.time, t));
  ASSERT_TRUE(ParseFrequencyRange(z.frequency, f));
  EXPECT_DOUBLE_EQ(t.Min, 10);
  EXPECT_DOUBLE_EQ(t.Max, 30);
  EXPECT_EQ(t.Decimals, 2);
  EXPECT_DOUBLE_EQ(f.Min, 8e6);
  EXPECT_DOUBLE_EQ(f.Max, 16e6);
  EXPECT_EQ(f.Decimals, 2);
  EXPECT_EQ(f.UnitName, "MHz");
}

TEST_F(ZoomTest, BandDraggedLeftwardsAndUpwardsGivesMirroredAxes) {
  const ZoomTexts z = ZoomAxisTexts(plot, time, frequency, {256, 301}, {152, 147});
  EXPECT_EQ(z.time.MinText.Str(), "30.0");
  EXPECT_EQ(z.time.MaxText.Str(), "10.0 s");
  EXPECT_EQ(z.frequency.MinText.Str(), "16.00000");
  EXPECT_EQ(z.frequency.MaxText.Str(), "8.00000 MHz");
  AxisScale t, f;
  ASSERT_TRUE(ParseTimeRange(z.time, t));
  ASSERT_TRUE(ParseFrequencyRange(z.frequency, f));
  EXPECT_GT(t.Min, t.Max);
  EXPECT_GT(f.Min, f.Max);
  // The mirrored axis draws later times further left.
  const PlotMapping m = ComputeScales(plot, t, f);
  EXPECT_LT(m.XScale, 0);
  EXPECT_GT(m.TimeToX(12), m.TimeToX(28));
}

TEST_F(ZoomTest, ZoomInsideAZoomShowsMoreDecimals) {
  // A second band on the zoomed axes (10 to 30 s, 8 to 16 MHz, decimals 2).
  const ZoomTexts first = ZoomAxisTexts(plot, time, frequency, {152, 147}, {256, 301});
  AxisScale t, f;
  ASSERT_TRUE(ParseTimeRange(first.time, t));
  ASSERT_TRUE(ParseFrequencyRange(first.frequency, f));
  const ZoomTexts second = ZoomAxisTexts(plot, t, f, {101, 71}, {126, 455});
  EXPECT_EQ(second.time.MinText.Str(), "10.04");
  EXPECT_EQ(second.time.MaxText.Str(), "11.00 s");
  EXPECT_EQ(second.frequency.MinText.Str(), "8.00000");
  EXPECT_EQ(second.frequency.MaxText.Str(), "15.97922 MHz");
  ASSERT_TRUE(ParseTimeRange(second.time, t));
  EXPECT_EQ(t.Decimals, 2);
}

TEST_F(ZoomTest, BaseFrequencyStaysOutOfTheTexts) {
  // Frequency limits are relative; a band across zero gives a negative minimum.
  ASSERT_TRUE(ParseFrequencyRange(Texts("-10", "10 Hz"), frequency));
  const ZoomTexts z = ZoomAxisTexts(plot, time, frequency, {100, 70}, {620, 455});
  EXPECT_EQ(z.frequency.MinText.Str(), "-10.00000");
  EXPECT_EQ(z.frequency.MaxText.Str(), "10.00000 Hz");
  EXPECT_EQ(z.time.MinText.Str(), "0.0");
  EXPECT_EQ(z.time.MaxText.Str(), "100.0 s");
}

TEST_F(ZoomTest, RubberBandIsClampedIntoThePlotAndCollapsesToNothing) {
  RubberBand band;
  EXPECT_FALSE(band.Active());
  band.Begin(plot, {20, 600});
  EXPECT_TRUE(band.Active());
  EXPECT_EQ(band.Anchor(), (Point{100, 455}));
  EXPECT_EQ(band.Shown(), (Rect{100, 455, 100, 455}));  // empty: nothing inverted
  band.Follow(plot, {900, 10});
  EXPECT_EQ(band.Anchor(), (Point{100, 455}));
  EXPECT_EQ(band.Corner(), (Point{620, 70}));
  EXPECT_EQ(band.Shown(), (Rect{100, 70, 620, 455}));
  const auto corners = band.End();
  EXPECT_FALSE(band.Active());
  ASSERT_TRUE(corners);
  EXPECT_EQ(corners->anchor, (Point{100, 455}));
  EXPECT_EQ(corners->corner, (Point{620, 70}));

  // A click without a move, and bands of no width or no height, zoom nothing.
  for (Point end : {Point{300, 200}, Point{300, 400}, Point{500, 200}}) {
    band.Begin(plot, {300, 200});
    band.Follow(plot, end);
    EXPECT_FALSE(band.End()) << end.x << "," << end.y;
  }
}

TEST_F(ZoomTest, BandIsShownAndRemovedByInvertingTheSameRectangle) {
  RubberBand band;
  testing::RecordingContext dc;
  band.Begin(plot, {400, 300});
  band.Follow(plot, {200, 100});
  band.Invert(dc);
  band.Invert(dc);
  ASSERT_EQ(dc.Strings(), (std::vector<std::string>{"InvertRect(200,100,400,300)",
                                                    "InvertRect(200,100,400,300)"}));
}

TEST_F(ZoomTest, TwoZoomsAndOneUnzoomBringBackTheFirstTexts) {
  ZoomHistory history;
  EXPECT_FALSE(history.Unzoom());
  history.BeforeZoom(timeTexts, frequencyTexts);
  EXPECT_TRUE(history.Zoomed());
  history.BeforeZoom(Texts("10.0", "30.0 s"), Texts("8.00000", "16.00000 MHz"));
  const auto restored = history.Unzoom();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->time.MinText.Str(), "0");
  EXPECT_EQ(restored->time.MaxText.Str(), "100 s");
  EXPECT_EQ(restored->frequency.MinText.Str(), "0");
  EXPECT_EQ(restored->frequency.MaxText.Str(), "20 MHz");
  EXPECT_FALSE(history.Zoomed());
  EXPECT_FALSE(history.Unzoom());
}

TEST_F(ZoomTest, DoubleClickTargetsByPosition) {
  struct Case {
    Point at;
    bool frequencyAxis, timeAxis, unzoom;
    const char* where;
  };
  const Case cases[] = {
      {{50, 70}, true, false, true, "frequency maximum label"},
      {{50, 455}, true, false, true, "frequency minimum label"},
      {{99, 300}, true, false, true, "just left of the plot"},
      {{50, 69}, false, false, false, "left of the plot, above it"},
      {{100, 455}, false, true, true, "time labels, left end"},
      {{620, 470}, false, true, true, "time labels, right end"},
      {{50, 470}, false, false, true, "below and left of the plot"},
      {{300, 300}, false, false, true, "inside the plot"},
      {{621, 300}, false, false, false, "right of the plot"},
      {{300, 69}, false, false, false, "above the plot"},
  };
  for (const Case& c : cases) {
    const DoubleClickTargets t = DoubleClickAt(plot, c.at);
    EXPECT_EQ(t.frequencyAxis, c.frequencyAxis) << c.where;
    EXPECT_EQ(t.timeAxis, c.timeAxis) << c.where;
    EXPECT_EQ(t.unzoom, c.unzoom) << c.where;
  }
}

}  // namespace
}  // namespace tolvane
