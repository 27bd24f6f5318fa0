#pragma once

#include <string>
#include <utility>

#include "measure/scpi_meter.h"
#include "platform/window.h"

namespace tolvane {

// Keeps a network meter's conversation going between the program's ticks
// and tells the user what the meter has to say, in message boxes with the
// given caption, one at a time. Tick is called every
// ScpiMeter::kServiceIntervalMs; it also runs while one of its boxes is
// open, and then only services the meter.
class MeterMessenger {
 public:
  // Both must outlive the messenger.
  MeterMessenger(ScpiMeter& meter, platform::WindowHost& host, std::string caption)
      : meter_(meter), host_(host), caption_(std::move(caption)) {}

  void Tick();

 private:
  ScpiMeter& meter_;
  platform::WindowHost& host_;
  const std::string caption_;
  bool showing_ = false;
};

}  // namespace tolvane
