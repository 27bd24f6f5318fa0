#pragma once

#include <string_view>

#include "data/records.h"
#include "units/quantity.h"

// Axis texts and scales for tests, built the way the program builds them.
namespace tolvane::testing {

AxisTexts Texts(std::string_view min, std::string_view max);

// The scales the program derives from the texts; texts that do not parse
// fail the test.
AxisScale TimeScaleOf(const AxisTexts& texts);
AxisScale FrequencyScaleOf(const AxisTexts& texts);
inline AxisScale TimeScaleOf(std::string_view min, std::string_view max) {
  return TimeScaleOf(Texts(min, max));
}
inline AxisScale FrequencyScaleOf(std::string_view min, std::string_view max) {
  return FrequencyScaleOf(Texts(min, max));
}

// A scale with only its limits, for the geometry of limits that no text
// gives (equal ones, far ones); no unit, no decimals.
AxisScale Limits(double min, double max);

}  // namespace tolvane::testing
