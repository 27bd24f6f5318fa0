#pragma once

#include <optional>
#include <string_view>

namespace tolvane {

// Reads a whole text as one finite decimal number as a machine writes it (a
// counter's answer, a command-line value): an optional minus sign, digits
// with an optional point and exponent, nothing before or after. Unlike the
// quantities a user types (ReadNumber), it takes no blanks and no unit and
// is not held to what the 6-byte real can store.
std::optional<double> ReadDecimal(std::string_view text);

}  // namespace tolvane
