// Moving one picked point of 16000: the two neighbouring segments and the
// cross are drawn anew on the window's image, next to the full repaint of
// the same graph that the edit avoids.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/point_picker.h"
#include "data/points.h"
#include "data/quantity_texts.h"
#include "data/records.h"
#include "graph/graph_painter.h"
#include "graph/plot_geometry.h"
#include "platform/qt/qt_image_context.h"
#include "qt_application.h"
#include "ratio.h"
#include "units/quantity.h"

namespace tolvane {
namespace {

constexpr int kPoints = 16000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kBase = 10e6;

struct Scene {
  Scene() {
    settings = DefaultMeasurementSettings();
    settings.TimeTexts.MaxText.Assign("8000 s");
    settings.FrequencyTexts.MinText.Assign("-10");
    settings.FrequencyTexts.MaxText.Assign("10 Hz");
    ParseTimeRange(settings.TimeTexts, time);
    ParseFrequencyRange(settings.FrequencyTexts, frequency);
    graph = DefaultCommonSettings().Graph;
    double f = 0;
    for (int i = 0; i < kPoints; ++i) {
      f += std::sin(i * 0.37) * 0.8 + std::cos(i * 0.011) * 0.3;
      f = std::clamp(f, -9.5, 9.5);
      points.emplace_back(0.5 * (i + 1), kBase + f);
    }
    mapping = ComputeScales(SetPlotRect(kWidth, kHeight), time, frequency);
  }
  std::vector<MeasurementPoint> points;
  MeasurementSettings settings;
  AxisScale time;
  AxisScale frequency;
  GraphSettings graph;
  PlotMapping mapping;
};

Scene& TheScene() {
  bench::Application();
  static Scene scene;
  return scene;
}

void BM_MovePoint16000(benchmark::State& state) {
  Scene& s = TheScene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  const PickScene scene{s.mapping, s.time, s.frequency, kBase};
  const platform::Pen curvePen = MakeCurvePen(s.graph);
  PointPicker picker;
  {
    platform::qt::QtImageContext dc(image);
    picker.PickFirst(dc, scene, s.points, s.mapping.TimeToX(4000));
  }
  int row = 200;
  for (auto _ : state) {
    // A fresh context for each click, as the window takes one.
    platform::qt::QtImageContext dc(image);
    const PointPicker::MoveOutcome moved =
        picker.MovePoint(dc, scene, s.points, row, curvePen, s.graph.BackgroundColour);
    s.points[static_cast<std::size_t>(picker.FirstPick)].Frequency = moved.frequency;
    benchmark::DoNotOptimize(moved.count.data());
    row = row == 200 ? 600 : 200;
  }
}
BENCHMARK(BM_MovePoint16000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Repaint16000(benchmark::State& state) {
  Scene& s = TheScene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const platform::Pen pen = MakeCurvePen(s.graph);
  for (auto _ : state) {
    platform::qt::QtImageContext dc(image);
    CurvePlotter plotter;
    const PlotMapping mapping = DrawFrame(dc, s.mapping.PlotRect, s.time, s.frequency,
                                          s.settings.TimeTexts, s.settings.FrequencyTexts, s.graph);
    PaintCurve(dc, mapping, s.points, kBase, pen, plotter);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_Baseline_Repaint16000)->Unit(benchmark::kMicrosecond);

// The edit draws a few segments, not the graph: a small part of a repaint.
const bench::RatioGoal kMoveGoal("BM_MovePoint16000", "BM_Baseline_Repaint16000", 0.1);

}  // namespace
}  // namespace tolvane
