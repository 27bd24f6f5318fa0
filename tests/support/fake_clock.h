#pragma once

#include <cstdint>

#include "platform/system.h"

namespace tolvane::testing {

// A millisecond counter that moves only when the test steps it.
class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t Milliseconds() override { return now_; }
  void Advance(std::uint32_t ms) { now_ += ms; }  // wraps like the real counter
  void AdvanceSeconds(double seconds) { Advance(static_cast<std::uint32_t>(seconds * 1000)); }

 private:
  std::uint32_t now_;
};

}  // namespace tolvane::testing
