#pragma once

#include "platform/window.h"

namespace tolvane {

// Shows the hourglass while a file is read or written.
class BusyCursor {
 public:
  explicit BusyCursor(platform::WindowHost& host) : host_(host) {
    host_.SetCursor(platform::CursorShape::Hourglass);
  }
  ~BusyCursor() { host_.SetCursor(platform::CursorShape::Arrow); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  platform::WindowHost& host_;
};

}  // namespace tolvane
