#include "methods/method_table.h"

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

}  // namespace tolvane
