#pragma once

#include <optional>
#include <span>
#include <string>

#include "data/points.h"
#include "data/records.h"
#include "graph/plot_geometry.h"
#include "platform/device_context.h"
#include "platform/geometry.h"
#include "units/quantity.h"

// Picking recorded points with the left mouse button, the two crosses that
// mark them, the slope between them and the moving of a picked point.
namespace tolvane {

// What a left click inside the graph does.
enum class LeftClickGesture {
  Ignore,  // not stopped, no points, or not strictly inside the plot
  Slope,   // Ctrl with slope analysis on and a first point picked
  Move,    // Shift with a first point picked
  Pick,    // everything else that lands in the plot
};

struct LeftClick {
  platform::Point position;  // client pixels
  bool control = false;
  bool shift = false;
};

// What picking reads of the graph: the mapping of the last frame draw, the
// axis scales whose units and decimals the readouts use, and the base
// frequency that the frequency axis is relative to.
struct PickScene {
  const PlotMapping& mapping;
  const AxisScale& timeScale;
  const AxisScale& frequencyScale;
  double baseFrequency = 0;
};

// The time, frequency and count fields for a picked point.
struct PointReadout {
  std::string time;
  std::string frequency;
  std::string count;
};

// A plain click: the readout and the frequency of the picked point, which
// becomes the damping filter's value.
struct PickOutcome {
  PointReadout readout;
  double frequency = 0;
};

// A Ctrl+click: the readout of the second point and, when the range has a
// slope, the result text; without one the result field keeps its text.
struct SlopeOutcome {
  PointReadout readout;
  std::optional<std::string> result;
};

// The pick state and its crosses. Crosses are drawn by inverting the pixels,
// so drawing the same cross again removes it and leaves the graph exactly as
// it was; every removal relies on the cross being drawn at the stored pixel.
// Each operation takes a fresh context of the main window and sets its own
// raster operation, pen and clip.
class PointPicker {
 public:
  int FirstPick = 0;
  int SecondPick = 0;
  platform::Point Marker1{-1, -1};
  platform::Point Marker2{-1, -1};
  bool Marker1Shown = false;
  bool Marker2Shown = false;

  // A frame draw has wiped the crosses: nothing is picked any more.
  void Forget();

  LeftClickGesture Gesture(const LeftClick& click, bool stopped, int pointCount,
                           const platform::Rect& plot, bool slopeAnalysisOn) const;

  // The point nearest in time to column x becomes the first pick; both old
  // crosses are removed and the new one drawn.
  PickOutcome PickFirst(platform::DeviceContext& dc, const PickScene& scene,
                        std::span<const MeasurementPoint> points, int x);

  // The point nearest in time to column x becomes the second pick, with its
  // cross, and the line is fitted from the first to the second pick.
  SlopeOutcome PickSecond(platform::DeviceContext& dc, const PickScene& scene,
                          std::span<const MeasurementPoint> points, int x);

  // The second cross, the readout and the slope between two picked points.
  SlopeOutcome AnalyseSlope(platform::DeviceContext& dc, const PickScene& scene,
                            std::span<const MeasurementPoint> points, int first, int second);

  // Moves the first pick to the frequency of row y on the screen: the
  // segments to its neighbours are drawn over in `background` and drawn anew
  // with `curvePen` through the new frequency, and the cross moves to row y.
  // The caller stores the new frequency in the point.
  struct MoveOutcome {
    Real48 frequency;   // absolute, base frequency included
    std::string count;  // the count field: the new frequency in the axis's unit
  };
  MoveOutcome MovePoint(platform::DeviceContext& dc, const PickScene& scene,
                        std::span<const MeasurementPoint> points, int y,
                        const platform::Pen& curvePen, Colour background);

  // A cross of ten pixels each way about p with the context's pen and raster
  // operation; the end pixel of each stroke is left out.
  static void DrawCross(platform::DeviceContext& dc, platform::Point p);

  // Where the curve draws a point: its column and its row relative to the
  // base frequency, held within a drawing coordinate.
  static platform::Point PixelOf(const PickScene& scene, const MeasurementPoint& point);

 private:
  static void BeginInverting(platform::DeviceContext& dc, const PickScene& scene);
  static PointReadout Readout(const PickScene& scene, const MeasurementPoint& point, int index);
};

}  // namespace tolvane
