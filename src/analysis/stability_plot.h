#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/stability.h"
#include "platform/device_context.h"
#include "platform/geometry.h"

// The log-log plot of a deviation against tau with its 68.3 % bounds as
// error bars, drawn through the layer onto the dialog, a PNG or an SVG.
namespace tolvane::analysis {

// Where the plot goes inside its area: the field that the decades span.
struct StabilityPlotLayout {
  platform::Rect field;
  // Whole decades (powers of ten) at the field's edges.
  int tauLow = 0, tauHigh = 1;
  int deviationLow = 0, deviationHigh = 1;

  // The pixel of a tau and a deviation, both positive.
  platform::Point ToPixel(double tau, double deviation) const;
};

// The decades that hold every positive tau and every positive bound; nothing
// when there is no point with a positive deviation. `dc` gives the text
// metrics for the margins.
std::optional<StabilityPlotLayout> LayoutStabilityPlot(platform::DeviceContext& dc,
                                                       const platform::Rect& area,
                                                       const std::vector<DeviationPoint>& points);

// A decade's label: "0.001" to "1000" written out, "1e-9" and the like beyond.
std::string DecadeLabel(int exponent);

// Fills `area` white and draws the plot, titled with the kind's name; with
// nothing to plot, says so in the middle of the area.
void DrawStabilityPlot(platform::DeviceContext& dc, const platform::Rect& area,
                       const std::vector<DeviationPoint>& points, DeviationKind kind);

}  // namespace tolvane::analysis
