#include "graph/fit_axes.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// A stored quantity text holds this many characters.
constexpr std::size_t kTextLength = 20;
// A fitted range spans at least this many of its last decimal.
constexpr double kResolution = 100;
constexpr int kMaxDecimals = 12;

// Snaps the limits outwards onto the grid of the axis's last decimal; a grid
// value itself stays, even after the division's rounding.
AxisTexts Limits(double low, double high, const AxisScale& scale, int extraDecimals) {
  const double step = scale.UnitFactor * std::pow(10.0, -(scale.Decimals + extraDecimals));
  double lo = std::floor(low / step + 1e-6) * step;
  double hi = std::ceil(high / step - 1e-6) * step;
  if (hi <= lo) {
    lo -= step;
    hi += step;
  }
  AxisTexts texts{};
  texts.MinText.Assign(FormatQuantity(lo, scale, 0, extraDecimals, false));
  texts.MaxText.Assign(FormatQuantity(hi, scale, 0, extraDecimals, true));
  return texts;
}

bool Fits(double low, double high, const AxisScale& scale, int extraDecimals) {
  const auto length = [&](double v, bool unit) {
    return FormatQuantity(v, scale, 0, extraDecimals, unit).size();
  };
  return std::max({length(low, false), length(high, true), length(-std::fabs(low), false)}) <=
         kTextLength;
}

// The zoom's extra decimals, more while the last decimal is too coarse to
// show the range (a hertz of wander on an axis in megahertz) and the texts
// still fit, fewer while they do not.
int Decimals(double low, double high, const AxisScale& scale, int extraDecimals) {
  const auto step = [&](int extra) {
    return scale.UnitFactor * std::pow(10.0, -(scale.Decimals + extra));
  };
  int extra = extraDecimals;
  while (extra > 0 && !Fits(low, high, scale, extra)) --extra;
  while (high > low && step(extra) > (high - low) / kResolution &&
         scale.Decimals + extra < kMaxDecimals && Fits(low, high, scale, extra + 1)) {
    ++extra;
  }
  return extra;
}

}  // namespace

std::optional<FitTexts> FitAxisTexts(std::span<const MeasurementPoint> points, double baseFrequency,
                                     const AxisScale& time, const AxisScale& frequency) {
  if (points.empty() || time.UnitFactor <= 0 || frequency.UnitFactor <= 0) return std::nullopt;
  double t0 = INFINITY, t1 = -INFINITY, f0 = INFINITY, f1 = -INFINITY;
  for (const MeasurementPoint& p : points) {
    const double t = p.Time.ToDouble();
    const double f = p.Frequency.ToDouble() - baseFrequency;
    t0 = std::min(t0, t);
    t1 = std::max(t1, t);
    f0 = std::min(f0, f);
    f1 = std::max(f1, f);
  }
  return FitTexts{Limits(t0, t1, time, Decimals(t0, t1, time, 0)),
                  Limits(f0, f1, frequency, Decimals(f0, f1, frequency, 3))};
}

}  // namespace tolvane
