// A repaint of the graph with 16000 points into a 1280 x 800 client area,
// next to Qt drawing the same polyline onto an image of the same size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <cmath>
#include <vector>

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

struct Scene {
  Scene() : points(16100, 0) {
    settings = DefaultMeasurementSettings();
    settings.TimeTexts.MaxText.Assign("16000 s");
    settings.FrequencyTexts.MinText.Assign("-10");
    settings.FrequencyTexts.MaxText.Assign("10 Hz");
    ParseTimeRange(settings.TimeTexts, time);
    ParseFrequencyRange(settings.FrequencyTexts, frequency);
    graph = DefaultCommonSettings().Graph;
    // A wandering oscillator around its base frequency.
    double f = 0;
    for (int i = 0; i < kPoints; ++i) {
      f += std::sin(i * 0.37) * 0.8 + std::cos(i * 0.011) * 0.3;
      f = std::clamp(f, -9.5, 9.5);
      points.Append(MeasurementPoint(i + 0.5, base + f));
    }
    plot = SetPlotRect(kWidth, kHeight);
    mapping = ComputeScales(plot, time, frequency);
  }
  Points points;
  MeasurementSettings settings;
  AxisScale time;
  AxisScale frequency;
  GraphSettings graph;
  platform::Rect plot;
  PlotMapping mapping;
  double base = 10e6;
};

const Scene& TheScene() {
  bench::Application();
  static const Scene scene;
  return scene;
}

void BM_Paint16000(benchmark::State& state) {
  const Scene& s = TheScene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const platform::Pen pen = MakeCurvePen(s.graph);
  for (auto _ : state) {
    platform::qt::QtImageContext dc(image);
    CurvePlotter plotter;
    const PlotMapping mapping = DrawFrame(dc, s.plot, s.time, s.frequency, s.settings.TimeTexts,
                                          s.settings.FrequencyTexts, s.graph);
    PaintCurve(dc, mapping, s.points.All(), s.base, pen, plotter);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_Paint16000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_QtPolyline16000(benchmark::State& state) {
  const Scene& s = TheScene();
  QPolygon polygon;
  for (const MeasurementPoint& p : s.points.All()) {
    polygon << QPoint(s.mapping.TimeToX(p.Time.ToDouble()),
                      s.mapping.FrequencyToY(p.Frequency.ToDouble() - s.base));
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    painter.setClipRect(QRect(s.plot.left, s.plot.top, s.plot.Width(), s.plot.Height()));
    painter.drawPolyline(polygon);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_Baseline_QtPolyline16000)->Unit(benchmark::kMicrosecond);

const bench::RatioGoal kPaintGoal("BM_Paint16000", "BM_Baseline_QtPolyline16000", 1.5);

}  // namespace
}  // namespace tolvane
