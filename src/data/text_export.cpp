#include "data/text_export.h"

#include <algorithm>

namespace tolvane {

std::string ExportText(const Points& points, const MeasurementSettings& settings,
                       const AxisScale& timeScale, const AxisScale& frequencyScale,
                       double baseFrequency) {
  constexpr std::string_view kLineEnd = "\r\n";
  std::string text;
  text.reserve(ExportSpaceNeeded(points.Count()) + kDescriptionLength);

  text += "Tolvane";
  text += kLineEnd;
  text += settings.Description.View();
  text += kLineEnd;
  text += "Period:   ";
  text += FormatNumber(settings.Period.ToDouble(), 0, 1);
  text += kLineEnd;
  text += kLineEnd;
  text += "Time\tFrequency";
  text += kLineEnd;
  text += "[" + timeScale.UnitName + "]\t[" + frequencyScale.UnitName + "]";
  text += kLineEnd;

  for (const MeasurementPoint& point : points.All()) {
    text += FormatQuantity(point.Time.ToDouble(), timeScale, 7, 0, false);
    text += '\t';
    text += FormatQuantity(point.Frequency.ToDouble() - baseFrequency, frequencyScale, 9, 4, false);
    text += kLineEnd;
  }
  return text;
}

std::uint32_t ExportSpaceNeeded(int pointCount) {
  return 18u * static_cast<std::uint32_t>(std::max(pointCount, 0)) + 1000u;
}

}  // namespace tolvane
