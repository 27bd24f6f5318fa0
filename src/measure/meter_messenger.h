#pragma once

#include <string>
#include <utility>

#include "measure/scpi_meter.h"
#include "platform/window.h"

namespace tolvane {

// Tells the user what a network meter has to say, in message boxes with the
// given caption, one at a time and in order. ShowMessages waits in each box
// until the user closes it, so whoever calls it from a timer keeps the
// meter's Service on another timer: that one goes on while a box is open.
class MeterMessenger {
 public:
  // Both must outlive the messenger.
  MeterMessenger(ScpiMeter& meter, platform::WindowHost& host, std::string caption)
      : meter_(meter), host_(host), caption_(std::move(caption)) {}

  // Shows the meter's messages, oldest first, until there are none; a call
  // while one of them is still open returns at once.
  void ShowMessages();

 private:
  ScpiMeter& meter_;
  platform::WindowHost& host_;
  const std::string caption_;
  bool showing_ = false;
};

}  // namespace tolvane
