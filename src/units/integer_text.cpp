#include "units/integer_text.h"

#include <cctype>

namespace tolvane {

std::optional<long> ReadInteger(std::string_view text, int* errorPosition) {
  std::size_t i = 0;
  auto fail = [&](std::size_t at) -> std::optional<long> {
    if (errorPosition) *errorPosition = static_cast<int>(at) + 1;
    return std::nullopt;
  };
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return fail(i);
  long value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      return fail(i);
    }
    value = value * base + digit;
    if (value > 0x7FFFFFFFL) return fail(i);  // beyond any method number
  }
  if (errorPosition) *errorPosition = 0;
  return negative ? -value : value;
}

}  // namespace tolvane
