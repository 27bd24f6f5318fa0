#include "units/decimal_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tolvane {

std::optional<double> ReadDecimal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "inf" and "nan" are read by from_chars but are no numbers here.
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tolvane
