#include "analysis/point_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "analysis/pixel_canvas.h"
#include "data/points.h"
#include "data/quantity_texts.h"
#include "graph/graph_painter.h"
#include "graph/plot_geometry.h"
#include "support/axis_builder.h"
#include "support/recording_context.h"
#include "units/quantity.h"

namespace tolvane {
namespace {

using platform::Point;
using platform::RasterOp;
using testing::Op;
using testing::PixelCanvas;
using testing::RecordedCall;
using testing::RecordingContext;

constexpr Colour kBackground = 0xFFFFFF;
constexpr Colour kCurve = 0x0000FF;
constexpr double kBase = 10e6;
const platform::Size kClient{640, 480};

using testing::Texts;

// The default time axis over a 640 x 480 client and a frequency axis of
// -10 to 10 Hz about a base of 10 MHz. The points form a gentle zigzag, one
// every ten seconds from 5 s, so that no two segments share a pixel.
class PointPickerTest : public ::testing::Test {
 protected:
  PointPickerTest() {
    EXPECT_TRUE(ParseTimeRange(Texts("0", "100 s"), time));
    EXPECT_TRUE(ParseFrequencyRange(Texts("-10", "10 Hz"), frequency));
    mapping = ComputeScales(SetPlotRect(kClient.width, kClient.height), time, frequency);
    for (int i = 0; i < 10; ++i) points.emplace_back(5.0 + 10 * i, kBase + (i % 2 ? 2.0 : -1.5));
  }

  PickScene Scene() const { return {mapping, time, frequency, kBase}; }
  int ColumnOf(int i) const {
    return mapping.TimeToX(points[static_cast<std::size_t>(i)].Time.ToDouble());
  }
  Point PixelOfPoint(int i) const {
    const MeasurementPoint& p = points[static_cast<std::size_t>(i)];
    return {mapping.TimeToX(p.Time.ToDouble()),
            mapping.FrequencyToY(p.Frequency.ToDouble() - kBase)};
  }

  // The graph with the curve as a repaint draws it.
  PixelCanvas Painted() const {
    PixelCanvas canvas(kClient, kBackground);
    RecordingContext dc(kClient);
    CurvePlotter plotter;
    PaintCurve(dc, mapping, points, kBase, {platform::PenStyle::Solid, 1, kCurve}, plotter);
    canvas.Apply(dc);
    return canvas;
  }

  // Each gesture of the picker with a fresh context, drawn onto `canvas`.
  PickOutcome Pick(PointPicker& picker, PixelCanvas& canvas, int x) {
    RecordingContext dc(kClient);
    const PickOutcome outcome = picker.PickFirst(dc, Scene(), points, x);
    canvas.Apply(dc);
    return outcome;
  }
  SlopeOutcome Second(PointPicker& picker, PixelCanvas& canvas, int x) {
    RecordingContext dc(kClient);
    const SlopeOutcome outcome = picker.PickSecond(dc, Scene(), points, x);
    canvas.Apply(dc);
    return outcome;
  }
  std::string Move(PointPicker& picker, PixelCanvas& canvas, int y,
                   RecordingContext* record = nullptr) {
    RecordingContext dc(kClient);
    const PointPicker::MoveOutcome outcome = picker.MovePoint(
        dc, Scene(), points, y, {platform::PenStyle::Solid, 1, kCurve}, kBackground);
    canvas.Apply(dc);
    if (record) *record = dc;
    // The caller stores the new frequency.
    points[static_cast<std::size_t>(picker.FirstPick)].Frequency = outcome.frequency;
    return outcome.count;
  }
  // `canvas` with one cross drawn onto it by itself.
  static PixelCanvas WithCross(PixelCanvas canvas, Point at) {
    RecordingContext dc(kClient);
    dc.SetRasterOp(RasterOp::Not);
    PointPicker::DrawCross(dc, at);
    canvas.Apply(dc);
    return canvas;
  }

  AxisScale time;
  AxisScale frequency;
  PlotMapping mapping;
  std::vector<MeasurementPoint> points;
};

TEST_F(PointPickerTest, GestureOfALeftClick) {
  const platform::Rect plot = mapping.PlotRect;  // (100, 70, 620, 455)
  struct Case {
    LeftClick click;
    bool stopped;
    int count;
    bool slopeOn;
    bool picked;
    LeftClickGesture expected;
    const char* what;
  };
  const Point in{300, 200};
  const Case cases[] = {
      {{in}, true, 10, false, false, LeftClickGesture::Pick, "plain click"},
      {{in}, false, 10, false, false, LeftClickGesture::Ignore, "not stopped"},
      {{in}, true, 0, false, false, LeftClickGesture::Ignore, "no points"},
      {{{100, 200}}, true, 10, false, false, LeftClickGesture::Ignore, "on the left border"},
      {{{620, 200}}, true, 10, false, false, LeftClickGesture::Ignore, "on the right border"},
      {{{300, 70}}, true, 10, false, false, LeftClickGesture::Ignore, "on the top border"},
      {{{300, 455}}, true, 10, false, false, LeftClickGesture::Ignore, "on the bottom border"},
      {{{50, 200}}, true, 10, false, false, LeftClickGesture::Ignore, "outside"},
      {{{101, 71}}, true, 10, false, false, LeftClickGesture::Pick, "just inside"},
      {{in, true}, true, 10, true, true, LeftClickGesture::Slope, "Ctrl in slope mode"},
      {{in, true}, true, 10, false, true, LeftClickGesture::Pick, "Ctrl with the option off"},
      {{in, true}, true, 10, true, false, LeftClickGesture::Pick, "Ctrl with nothing picked"},
      {{in, false, true}, true, 10, false, true, LeftClickGesture::Move, "Shift"},
      {{in, false, true}, true, 10, true, false, LeftClickGesture::Pick, "Shift, nothing picked"},
      {{in, true, true}, true, 10, true, true, LeftClickGesture::Slope, "Ctrl+Shift: slope wins"},
      {{in, true, true}, true, 10, false, true, LeftClickGesture::Move, "Ctrl+Shift, option off"},
      {{in, true, true}, false, 10, true, true, LeftClickGesture::Ignore, "Ctrl+Shift, running"},
  };
  for (const Case& c : cases) {
    PointPicker picker;
    picker.Marker1Shown = c.picked;
    EXPECT_EQ(picker.Gesture(c.click, c.stopped, c.count, plot, c.slopeOn), c.expected) << c.what;
  }
}

TEST_F(PointPickerTest, PlainClickReadsOutThePointAndDrawsAnInvertedCross) {
  PointPicker picker;
  RecordingContext dc(kClient);
  // Anywhere in the column of point 3, nearer to it than to its neighbours.
  const PickOutcome outcome = picker.PickFirst(dc, Scene(), points, ColumnOf(3) + 20);
  EXPECT_EQ(picker.FirstPick, 3);
  EXPECT_TRUE(picker.Marker1Shown);
  EXPECT_FALSE(picker.Marker2Shown);
  EXPECT_EQ(outcome.readout.time, "35.0 s");
  EXPECT_EQ(outcome.readout.frequency, "2.000000 Hz");  // relative to the base
  EXPECT_EQ(outcome.readout.count, "3");
  EXPECT_EQ(outcome.frequency, kBase + 2);  // absolute: the damping filter starts from it

  const Point p = PixelOfPoint(3);
  EXPECT_EQ(picker.Marker1, p);
  const std::vector<std::string> expected = {
      "SelectPen(Solid,1,0x000000)",
      "SetRasterOp(Not)",
      "IntersectClipRect(100,70,620,455)",
      "MoveTo(" + std::to_string(p.x - 10) + "," + std::to_string(p.y) + ")",
      "LineTo(" + std::to_string(p.x + 10) + "," + std::to_string(p.y) + ")",
      "MoveTo(" + std::to_string(p.x) + "," + std::to_string(p.y + 10) + ")",
      "LineTo(" + std::to_string(p.x) + "," + std::to_string(p.y - 10) + ")",
  };
  EXPECT_EQ(dc.Strings(), expected) << dc.Transcript();

  // The cross: ten pixels left and nine right of the point, nine above and
  // ten below it, and the point itself inverted twice, so left as it was.
  PixelCanvas canvas(kClient, kBackground);
  canvas.Apply(dc);
  std::set<std::pair<int, int>> changed;
  for (Point q : canvas.Differences(PixelCanvas(kClient, kBackground))) changed.insert({q.x, q.y});
  std::set<std::pair<int, int>> cross;
  for (int d = -10; d < 10; ++d) {
    if (d != 0) cross.insert({p.x + d, p.y});
    if (d != 0) cross.insert({p.x, p.y - d});
  }
  EXPECT_EQ(changed, cross);
}

TEST_F(PointPickerTest, RemovedCrossesLeaveThePictureExactlyAsItWas) {
  const PixelCanvas painted = Painted();
  PointPicker picker;
  PixelCanvas canvas = painted;

  Pick(picker, canvas, ColumnOf(3));
  EXPECT_EQ(canvas, WithCross(painted, PixelOfPoint(3)));

  // A new plain click removes the old cross.
  Pick(picker, canvas, ColumnOf(7));
  EXPECT_EQ(canvas, WithCross(painted, PixelOfPoint(7)));

  // The second cross, replaced by a further Ctrl+click.
  Second(picker, canvas, ColumnOf(1));
  EXPECT_EQ(canvas, WithCross(WithCross(painted, PixelOfPoint(7)), PixelOfPoint(1)));
  Second(picker, canvas, ColumnOf(2));
  EXPECT_EQ(canvas, WithCross(WithCross(painted, PixelOfPoint(7)), PixelOfPoint(2)));

  // A plain click removes both and starts again.
  Pick(picker, canvas, ColumnOf(5));
  EXPECT_EQ(canvas, WithCross(painted, PixelOfPoint(5)));
  EXPECT_FALSE(picker.Marker2Shown);

  // After a frame draw nothing is left to remove.
  picker.Forget();
  EXPECT_EQ(picker.Marker1, (Point{-1, -1}));
  EXPECT_EQ(picker.Marker2, (Point{-1, -1}));
  PixelCanvas fresh = painted;
  Pick(picker, fresh, ColumnOf(4));
  EXPECT_EQ(fresh, WithCross(painted, PixelOfPoint(4)));
}

TEST_F(PointPickerTest, OnePointPickedTwiceShowsNoCrossAndNoSlope) {
  points.resize(1);
  const PixelCanvas painted = Painted();
  PixelCanvas canvas = painted;
  PointPicker picker;
  for (int x : {101, 400, 619}) {
    EXPECT_EQ(Pick(picker, canvas, x).readout.count, "0");
  }
  const SlopeOutcome slope = Second(picker, canvas, 500);
  EXPECT_EQ(slope.readout.count, "0");
  EXPECT_EQ(slope.readout.time, "5.0 s");
  EXPECT_FALSE(slope.result);
  // The second cross lies on the first: the two inversions cancel.
  EXPECT_EQ(canvas, painted);
}

TEST_F(PointPickerTest, SlopeOfAnExactLineWhicheverPointIsPickedFirst) {
  points.clear();
  for (int i = 0; i < 200; ++i) points.emplace_back(0.5 * i, kBase + 2.5 * 0.5 * i);
  EXPECT_TRUE(ParseFrequencyRange(Texts("-10", "300 Hz"), frequency));
  mapping = ComputeScales(mapping.PlotRect, time, frequency);
  std::vector<std::string> results;
  for (auto [a, b] :
       {std::pair{150, 560}, std::pair{560, 150}, std::pair{101, 619}, std::pair{300, 310}}) {
    PointPicker picker;
    PixelCanvas canvas(kClient, kBackground);
    Pick(picker, canvas, a);
    const SlopeOutcome outcome = Second(picker, canvas, b);
    // The point nearest in time to the column (one every half second).
    EXPECT_EQ(picker.SecondPick,
              std::min(199, static_cast<int>(std::lround(2 * mapping.XToTime(b)))));
    ASSERT_TRUE(outcome.result) << a << " to " << b;
    EXPECT_EQ(outcome.result->substr(0, 11), "2.500 Hz/s ") << *outcome.result;
    EXPECT_EQ(outcome.readout.count, std::to_string(picker.SecondPick));
    results.push_back(*outcome.result);
  }
  EXPECT_EQ(results[0], results[1]);  // the order of the picks does not matter
}

TEST_F(PointPickerTest, SecondPickWithEqualTimesGivesNoSlope) {
  points = {{10.0, kBase}, {30.0, kBase + 1}, {30.0, kBase + 3}, {50.0, kBase}};
  PointPicker picker;
  PixelCanvas canvas(kClient, kBackground);
  RecordingContext dc(kClient);
  picker.PickFirst(dc, Scene(), points, mapping.TimeToX(30));
  ASSERT_EQ(picker.FirstPick, 1);
  // The second of the two points at 30 s, picked directly.
  const SlopeOutcome outcome = picker.AnalyseSlope(dc, Scene(), points, 1, 2);
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.readout.count, "2");
  EXPECT_TRUE(picker.Marker2Shown);
}

TEST_F(PointPickerTest, CrossOfAPointOutsideAZoomedPlotIsClippedAway) {
  // The visible time range, 1000 to 1001 s, holds no point.
  EXPECT_TRUE(ParseTimeRange(Texts("1000", "1001 s"), time));
  mapping = ComputeScales(mapping.PlotRect, time, frequency);
  const PixelCanvas painted(kClient, kBackground);
  PixelCanvas canvas = painted;
  PointPicker picker;
  const PickOutcome outcome = Pick(picker, canvas, 300);
  EXPECT_EQ(outcome.readout.count, "9");
  EXPECT_EQ(outcome.readout.time, "95 s");  // the time axis now shows no decimals
  EXPECT_LT(picker.Marker1.x, 100);
  EXPECT_EQ(canvas, painted);
}

TEST_F(PointPickerTest, CrossesStandOnTheCurveWithABaseFrequency) {
  // The curve's own vertex of point 4, as a repaint draws it.
  RecordingContext paint(kClient);
  CurvePlotter plotter;
  PaintCurve(paint, mapping, points, kBase, {}, plotter);
  const auto lines = paint.CallsOf(Op::LineTo);
  ASSERT_GE(lines.size(), 4u);
  PointPicker picker;
  RecordingContext dc(kClient);
  picker.PickFirst(dc, Scene(), points, ColumnOf(5));
  EXPECT_EQ(picker.Marker1, lines[4].point);
  const SlopeOutcome slope = picker.PickSecond(dc, Scene(), points, ColumnOf(7));
  EXPECT_EQ(picker.Marker2, lines[6].point);
  EXPECT_EQ(slope.readout.frequency, "2.000000 Hz");  // relative to the base
  ASSERT_TRUE(slope.result);
  // The mean frequency is absolute: (2 - 1.5 + 2) / 3 Hz above 10 MHz.
  EXPECT_NE(slope.result->find("   10.000001 MHz   65.0 s"), std::string::npos) << *slope.result;
}

// The edit of a point: the frequency of the clicked row, the segments to its
// neighbours erased and drawn anew, the cross moved, the new frequency shown.
TEST_F(PointPickerTest, MovePointPatchesOnlyTheNeighbouringSegments) {
  struct Case {
    int count;
    int index;
    const char* what;
  };
  for (const Case& c : {Case{10, 0, "first point"}, Case{10, 9, "last point"},
                        Case{10, 4, "middle point"}, Case{1, 0, "single point"}}) {
    SCOPED_TRACE(c.what);
    points.resize(static_cast<std::size_t>(c.count));
    const PixelCanvas painted = Painted();
    PixelCanvas canvas = painted;
    PointPicker picker;
    Pick(picker, canvas, ColumnOf(c.index));
    ASSERT_EQ(picker.FirstPick, c.index);
    const std::vector<MeasurementPoint> before = points;
    const int x = picker.Marker1.x;
    const Point oldPixel = PixelOfPoint(c.index);

    const int row = 150;
    RecordingContext record(kClient);
    const std::string text = Move(picker, canvas, row, &record);

    // The stored value is the frequency of the clicked row, base included.
    const double expected = RoundToReal48(mapping.YToFrequency(row) + kBase);
    EXPECT_EQ(points[static_cast<std::size_t>(c.index)].Frequency.ToDouble(), expected);
    EXPECT_EQ(points[static_cast<std::size_t>(c.index)].Time,
              before[static_cast<std::size_t>(c.index)].Time);
    EXPECT_EQ(text, FormatQuantity(expected, frequency, 0, 0, true));
    EXPECT_EQ(picker.Marker1, (Point{x, row}));
    EXPECT_TRUE(picker.Marker1Shown);
    EXPECT_EQ(picker.FirstPick, c.index);

    // Only the segments to the neighbours are drawn: first over in the
    // background colour, then anew in the curve colour.
    std::vector<std::pair<Point, Point>> erased, drawn;
    for (const RecordedCall& call : record.CallsOf(Op::LineTo)) {
      if (call.state.rasterOp != RasterOp::CopyPen) continue;
      (call.state.pen.colour == kBackground ? erased : drawn).push_back({call.from, call.point});
    }
    std::vector<std::pair<Point, Point>> oldSegments, newSegments;
    const int lo = std::max(c.index - 1, 0), hi = std::min(c.index + 1, c.count - 1);
    for (int k = lo; k < hi; ++k) {
      auto end = [&](int i, bool edited) {
        return edited && i == c.index ? Point{x, row} : (i == c.index ? oldPixel : PixelOfPoint(i));
      };
      oldSegments.push_back({end(k, false), end(k + 1, false)});
      newSegments.push_back({end(k, true), end(k + 1, true)});
    }
    EXPECT_EQ(erased, oldSegments);
    EXPECT_EQ(drawn, newSegments);
    EXPECT_EQ(record.CallsOf(Op::LineTo).size(), erased.size() + drawn.size() + 4);  // two crosses

    // The picture is the repaint of the edited curve with the cross on the
    // new row, and no trace of the old cross or the old segments.
    EXPECT_EQ(canvas, WithCross(Painted(), {x, row}));

    // A further move, then a new pick: only the last cross is left.
    Move(picker, canvas, 300);
    EXPECT_EQ(canvas, WithCross(Painted(), {x, 300}));
    Pick(picker, canvas, ColumnOf(c.count - 1 - c.index));
    EXPECT_EQ(canvas, WithCross(Painted(), PixelOfPoint(c.count - 1 - c.index)));
  }
}

}  // namespace
}  // namespace tolvane
