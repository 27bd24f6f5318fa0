#pragma once

#include <optional>
#include <string_view>

namespace tolvane {

// Reads a whole-number text as typed into a dialog (the number of a
// method, the partitions of the axes): blanks first,
// an optional sign, then decimal digits or "$" and hexadecimal digits, and
// nothing after them. `errorPosition` gets 0 when the whole text was read,
// otherwise the 1-based position of the first character that does not fit.
std::optional<long> ReadInteger(std::string_view text, int* errorPosition = nullptr);

}  // namespace tolvane
