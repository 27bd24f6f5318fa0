#pragma once

#include <optional>

#include "platform/ui_types.h"

// The numbered messages the main window shows, all titled "Tolvane".
namespace tolvane {

enum MessageNumber : int {
  MsgSystemNotReady = 1,
  MsgSystemUsed = 2,
  MsgDataNotSaved = 3,
  MsgFullDisk = 4,
  MsgInvalidTimeAxis = 5,
  MsgInvalidFrequencyAxis = 6,
  MsgInvalidPeriod = 7,
  MsgInvalidFrequency = 8,
  MsgInvalidInput = 9,
};

// The message box of a number from 1 to 9; nothing for any other number.
std::optional<platform::MessageBoxSpec> MessageFor(int number);

}  // namespace tolvane
