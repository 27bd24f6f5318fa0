#include "analysis/point_picker.h"

#include <algorithm>

#include "analysis/least_squares.h"
#include "analysis/nearest_point.h"
#include "graph/graph_painter.h"

namespace tolvane {

namespace {

constexpr int kCrossArm = 10;
// Crosses of points far outside a zoomed plot are held within a drawing
// coordinate like the curve's rows: they stay outside the plot and clipped.
constexpr int kPixelLimit = 32000;

const MeasurementPoint& At(std::span<const MeasurementPoint> points, int i) {
  return points[static_cast<std::size_t>(i)];
}

}  // namespace

void PointPicker::Forget() {
  Marker1 = Marker2 = {-1, -1};
  Marker1Shown = Marker2Shown = false;
}

LeftClickGesture PointPicker::Gesture(const LeftClick& click, bool stopped, int pointCount,
                                      const platform::Rect& plot, bool slopeAnalysisOn) const {
  const platform::Point p = click.position;
  const bool inside = plot.left < p.x && p.x < plot.right && plot.top < p.y && p.y < plot.bottom;
  if (!stopped || pointCount < 1 || !inside) return LeftClickGesture::Ignore;
  // Every change of the points redraws and so forgets the pick; the index
  // is checked all the same before a point is read or moved through it.
  const bool picked = Marker1Shown && FirstPick < pointCount;
  if (click.control && slopeAnalysisOn && picked) return LeftClickGesture::Slope;
  if (click.shift && picked) return LeftClickGesture::Move;
  return LeftClickGesture::Pick;
}

void PointPicker::DrawCross(platform::DeviceContext& dc, platform::Point p) {
  dc.MoveTo(p.x - kCrossArm, p.y);
  dc.LineTo(p.x + kCrossArm, p.y);
  dc.MoveTo(p.x, p.y + kCrossArm);
  dc.LineTo(p.x, p.y - kCrossArm);
}

platform::Point PointPicker::PixelOf(const PickScene& scene, const MeasurementPoint& point) {
  const int x = scene.mapping.TimeToX(point.Time.ToDouble());
  const int y = scene.mapping.FrequencyToY(point.Frequency.ToDouble() - scene.baseFrequency);
  return {std::clamp(x, -kPixelLimit, kPixelLimit), std::clamp(y, -kPixelLimit, kPixelLimit)};
}

void PointPicker::BeginInverting(platform::DeviceContext& dc, const PickScene& scene) {
  // Inversion undoes itself only with a solid one-pixel stroke.
  dc.SelectPen(platform::Pen{});
  dc.SetRasterOp(platform::RasterOp::Not);
  dc.IntersectClipRect(scene.mapping.PlotRect);
}

PointReadout PointPicker::Readout(const PickScene& scene, const MeasurementPoint& point,
                                  int index) {
  return {FormatQuantity(point.Time.ToDouble(), scene.timeScale, 0, 0, true),
          FormatQuantity(point.Frequency.ToDouble() - scene.baseFrequency, scene.frequencyScale, 0,
                         4, true),
          std::to_string(index)};
}

PickOutcome PointPicker::PickFirst(platform::DeviceContext& dc, const PickScene& scene,
                                   std::span<const MeasurementPoint> points, int x) {
  FirstPick = NearestPoint(points, scene.mapping.XToTime(x));
  BeginInverting(dc, scene);
  if (Marker1Shown) DrawCross(dc, Marker1);
  if (Marker2Shown) DrawCross(dc, Marker2);
  const MeasurementPoint& point = At(points, FirstPick);
  Marker1 = PixelOf(scene, point);
  DrawCross(dc, Marker1);
  Marker1Shown = true;
  Marker2Shown = false;
  return {Readout(scene, point, FirstPick), point.Frequency.ToDouble()};
}

SlopeOutcome PointPicker::PickSecond(platform::DeviceContext& dc, const PickScene& scene,
                                     std::span<const MeasurementPoint> points, int x) {
  SecondPick = NearestPoint(points, scene.mapping.XToTime(x));
  return AnalyseSlope(dc, scene, points, FirstPick, SecondPick);
}

SlopeOutcome PointPicker::AnalyseSlope(platform::DeviceContext& dc, const PickScene& scene,
                                       std::span<const MeasurementPoint> points, int first,
                                       int second) {
  BeginInverting(dc, scene);
  if (Marker2Shown) DrawCross(dc, Marker2);
  const MeasurementPoint& point = At(points, second);
  Marker2 = PixelOf(scene, point);
  DrawCross(dc, Marker2);
  Marker2Shown = true;

  SlopeOutcome outcome{Readout(scene, point, second), std::nullopt};
  if (const std::optional<SlopeResult> fit = FitSlope(points, first, second)) {
    outcome.result = SlopeResultText(*fit);
  }
  return outcome;
}

PointPicker::MoveOutcome PointPicker::MovePoint(platform::DeviceContext& dc, const PickScene& scene,
                                                std::span<const MeasurementPoint> points, int y,
                                                const platform::Pen& curvePen, Colour background) {
  const int i = FirstPick;
  const int n = static_cast<int>(points.size());
  const Real48 newFrequency(scene.mapping.YToFrequency(y) + scene.baseFrequency);

  dc.IntersectClipRect(scene.mapping.PlotRect);
  // The old cross goes first, from the pixel where it stands, so that the
  // segments below are drawn over a clean picture; the new cross is drawn
  // last, over the finished curve, so that its own removal later leaves no
  // trace of it.
  dc.SelectPen(platform::Pen{});
  dc.SetRasterOp(platform::RasterOp::Not);
  DrawCross(dc, Marker1);

  dc.SetRasterOp(platform::RasterOp::CopyPen);
  auto plotNeighbourhood = [&](const platform::Pen& pen, std::optional<Real48> edited) {
    dc.SelectPen(pen);
    CurvePlotter plotter;  // starts with the pen up
    for (int k = std::max(i - 1, 0); k <= std::min(i + 1, n - 1); ++k) {
      const MeasurementPoint& p = At(points, k);
      const Real48 frequency = k == i && edited ? *edited : p.Frequency;
      plotter.PlotPoint(dc, scene.mapping, p.Time.ToDouble(),
                        frequency.ToDouble() - scene.baseFrequency);
    }
  };
  plotNeighbourhood(platform::Pen{platform::PenStyle::Solid, 1, background}, std::nullopt);
  plotNeighbourhood(curvePen, newFrequency);

  dc.SelectPen(platform::Pen{});
  dc.SetRasterOp(platform::RasterOp::Not);
  Marker1.y = y;
  DrawCross(dc, Marker1);

  return {newFrequency, FormatQuantity(newFrequency.ToDouble(), scene.frequencyScale, 0, 0, true)};
}

}  // namespace tolvane
