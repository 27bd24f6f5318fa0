#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/records.h"

// The stored measurement methods: up to ten named settings blocks in the
// configuration record. Slot 0 holds the newest method, slot LastMethodIndex
// the oldest; a method's number counts from the oldest (number 0), and the
// menu command of slot i is 519 - i.
namespace tolvane {

constexpr int kMethodCommandBase = 519;

constexpr int MethodCommand(int slot) { return kMethodCommandBase - slot; }
constexpr int MethodNumber(const ConfigurationRecord& r, int slot) {
  return r.LastMethodIndex - slot;
}

// "&" + number + " - " + name.
std::string MethodItemText(const ConfigurationRecord& record, int slot);

// Stores `settings` under `name` as the newest method (slot 0), moving the
// others one slot on, and selects it. False when ten methods are stored.
bool InsertMethodInto(ConfigurationRecord& record, const MeasurementSettings& settings,
                      std::string_view name);

// Removes the method numbered `number`. The selection stays on its slot (or
// moves to the last slot when that one is gone). False when the number is not
// one of the stored methods or only one method is stored.
bool DeleteMethodFrom(ConfigurationRecord& record, int number);

}  // namespace tolvane
