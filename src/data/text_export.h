#pragma once

#include <cstdint>
#include <string>

#include "data/points.h"
#include "data/records.h"
#include "units/quantity.h"

// The text export: a short heading, then one line per point with the time and
// the frequency (relative to the base frequency) in the display units of the
// axes, separated by a TAB. Lines end with CR LF.
namespace tolvane {

// The whole text of the export. The description is written as stored, so an
// empty one gives an empty line and one of several lines keeps its CR LF pairs.
std::string ExportText(const Points& points, const MeasurementSettings& settings,
                       const AxisScale& timeScale, const AxisScale& frequencyScale,
                       double baseFrequency);

// The free space an export of `pointCount` points is expected to take:
// 18 bytes a point and 1000 for the heading.
std::uint32_t ExportSpaceNeeded(int pointCount);

}  // namespace tolvane
