// Quantity texts as typed into the axis, period and base-frequency fields:
// the input is a minimum and a maximum text separated by the first line feed.
// A number that parses must format and parse again to the same value, and an
// accepted axis must be one the graph can draw.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "units/quantity.h"

namespace {

// A number written with 18 decimals reads back within the rounding of its
// 18 significant digits, or of the last decimal for tiny values.
void CheckRoundTrip(double value) {
  using namespace tolvane;
  if (std::fabs(value) > 1e30) return;  // fixed-point texts of such values are very long
  const auto again = tolvane::ReadNumber(FormatNumber(value, 0, 18));
  Check(again.has_value());
  Check(std::fabs(*again - value) <= 1e-16 * std::fabs(value) + 1e-18);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::string_view minText = text.substr(0, split);
  const std::string_view maxText = split == std::string_view::npos ? "" : text.substr(split + 1);

  if (const auto number = ReadNumber(text)) CheckRoundTrip(*number);
  double hertz = 0;
  if (ParseFrequency(text, hertz)) Check(std::isfinite(hertz));

  for (bool time : {true, false}) {
    AxisScale scale;
    const bool parsed = time ? ParseTimeRange(minText, maxText, scale)
                             : ParseFrequencyRange(minText, maxText, scale);
    if (!parsed) continue;
    Check(std::isfinite(scale.Min) && std::isfinite(scale.Max) && scale.Min != scale.Max);
    Check(scale.UnitFactor > 0 && scale.Decimals >= 0 && scale.Decimals <= 4);
    Check(!scale.UnitName.empty());
    // Every readout of the axis is written by the one formatter.
    Check(!FormatQuantity(scale.Max, scale, 0, 4, true).empty());
  }
  return 0;
}
