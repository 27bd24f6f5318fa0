#include "graph/zoom.h"

#include <algorithm>

#include "graph/plot_geometry.h"

namespace tolvane {

namespace {

platform::Point ClampIntoPlot(const platform::Rect& plot, platform::Point p) {
  return {std::clamp(p.x, plot.left, std::max(plot.left, plot.right)),
          std::clamp(p.y, plot.top, std::max(plot.top, plot.bottom))};
}

}  // namespace

void RubberBand::Begin(const platform::Rect& plot, platform::Point p) {
  anchor_ = corner_ = ClampIntoPlot(plot, p);
  active_ = true;
}

void RubberBand::Follow(const platform::Rect& plot, platform::Point p) {
  corner_ = ClampIntoPlot(plot, p);
}

std::optional<RubberBand::Corners> RubberBand::End() {
  active_ = false;
  if (anchor_.x == corner_.x || anchor_.y == corner_.y) return std::nullopt;
  return Corners{anchor_, corner_};
}

platform::Rect RubberBand::Shown() const {
  return {std::min(anchor_.x, corner_.x), std::min(anchor_.y, corner_.y),
          std::max(anchor_.x, corner_.x), std::max(anchor_.y, corner_.y)};
}

ZoomTexts ZoomAxisTexts(const platform::Rect& plot, const AxisScale& time,
                        const AxisScale& frequency, platform::Point anchor,
                        platform::Point corner) {
  const PlotMapping mapping = ComputeScales(plot, time, frequency);
  const double t1 = mapping.XToTime(anchor.x);
  const double t2 = mapping.XToTime(corner.x);
  // The band's bottom gives the lower frequency of an upright band.
  const double f1 = mapping.YToFrequency(corner.y);
  const double f2 = mapping.YToFrequency(anchor.y);
  ZoomTexts texts{};
  texts.time.MinText.Assign(FormatQuantity(t1, time, 0, 0, false));
  texts.time.MaxText.Assign(FormatQuantity(t2, time, 0, 0, true));
  texts.frequency.MinText.Assign(FormatQuantity(f1, frequency, 0, 3, false));
  texts.frequency.MaxText.Assign(FormatQuantity(f2, frequency, 0, 3, true));
  return texts;
}

void ZoomHistory::BeforeZoom(const AxisTexts& time, const AxisTexts& frequency) {
  if (zoomed_) return;
  savedTime_ = time;
  savedFrequency_ = frequency;
  zoomed_ = true;
}

std::optional<ZoomTexts> ZoomHistory::Unzoom() {
  if (!zoomed_) return std::nullopt;
  zoomed_ = false;
  return ZoomTexts{savedTime_, savedFrequency_};
}

DoubleClickTargets DoubleClickAt(const platform::Rect& plot, platform::Point p) {
  DoubleClickTargets targets;
  targets.frequencyAxis = p.x < plot.left && plot.top <= p.y && p.y <= plot.bottom;
  targets.timeAxis = plot.left <= p.x && p.x <= plot.right && p.y >= plot.bottom;
  targets.unzoom = p.x <= plot.right && p.y >= plot.top;
  return targets;
}

}  // namespace tolvane
