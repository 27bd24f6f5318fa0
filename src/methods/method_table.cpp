#include "methods/method_table.h"

#include <cctype>

namespace tolvane {

std::string MethodItemText(const ConfigurationRecord& record, int slot) {
  std::string text = "&";
  text += std::to_string(MethodNumber(record, slot));
  text += " - ";
  text += record.MethodNames[slot].View();
  return text;
}

bool InsertMethodInto(ConfigurationRecord& record, const MeasurementSettings& settings,
                      std::string_view name) {
  if (record.LastMethodIndex >= kMethodSlots - 1) return false;
  record.LastMethodIndex = static_cast<std::uint8_t>(record.LastMethodIndex + 1);
  for (int i = record.LastMethodIndex; i >= 1; --i) {
    record.Methods[i] = record.Methods[i - 1];
    record.MethodNames[i] = record.MethodNames[i - 1];
  }
  record.Methods[0] = settings;
  record.MethodNames[0].Assign(name);
  record.CurrentMethodIndex = 0;
  return true;
}

bool DeleteMethodFrom(ConfigurationRecord& record, int number) {
  const int last = record.LastMethodIndex;
  if (last == 0 || number < 0 || number > last) return false;
  const int slot = last - number;
  for (int k = slot; k < last; ++k) {
    record.Methods[k] = record.Methods[k + 1];
    record.MethodNames[k] = record.MethodNames[k + 1];
  }
  record.LastMethodIndex = static_cast<std::uint8_t>(last - 1);
  if (record.CurrentMethodIndex > record.LastMethodIndex) {
    record.CurrentMethodIndex = static_cast<std::uint8_t>(record.CurrentMethodIndex - 1);
  }
  return true;
}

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
