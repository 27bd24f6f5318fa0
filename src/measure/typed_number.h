#pragma once

#include <optional>
#include <string_view>

#include "units/quantity.h"

namespace tolvane {

// A plain number typed into a dialog field (a period, a damping time):
// blanks before it are allowed, and the whole rest of the text must be the
// number. Nothing when it cannot be read so.
inline std::optional<double> ReadTypedNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  return ReadNumber(text.substr(start));
}

}  // namespace tolvane
