#pragma once

#include <cstdint>

#include "platform/system.h"

namespace tolvane {

// The run's clock in seconds: the system's millisecond counter divided by
// 1000. The 32-bit counter wraps after about 49 days; the differences are
// accumulated in 64 bits, so a run across the wrap keeps counting forward.
class RunClock {
 public:
  explicit RunClock(platform::Clock& clock) : clock_(clock), last_(clock.Milliseconds()) {}

  double Now() {
    const std::uint32_t ms = clock_.Milliseconds();
    total_ += static_cast<std::uint32_t>(ms - last_);
    last_ = ms;
    return static_cast<double>(total_) / 1000.0;
  }

 private:
  platform::Clock& clock_;
  std::uint32_t last_;
  std::uint64_t total_ = 0;
};

}  // namespace tolvane
