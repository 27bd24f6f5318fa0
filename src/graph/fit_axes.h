#pragma once

#include <optional>
#include <span>

#include "data/points.h"
#include "data/records.h"
#include "units/quantity.h"

// Fit axes to data: both axes set to the recorded points' range, written as
// axis texts the way a zoom writes them, so that the texts of before can be
// brought back as after a zoom.
namespace tolvane {

struct FitTexts {
  AxisTexts time;
  AxisTexts frequency;
};

// The time from the first to the last point's time with the time scale's
// decimals, the frequency (relative to the base frequency) from the lowest to
// the highest point with three decimals more, as a zoom writes them; more
// decimals where the range would span fewer than a hundred of the last one,
// fewer where a text would not fit its 20 characters. The maxima carry the
// axes' units, the minima none.
// Each limit is rounded outwards to its last decimal, so no point falls
// outside; a range of one value is widened by one last decimal each way.
// Nothing when there are no points.
std::optional<FitTexts> FitAxisTexts(std::span<const MeasurementPoint> points, double baseFrequency,
                                     const AxisScale& time, const AxisScale& frequency);

}  // namespace tolvane
