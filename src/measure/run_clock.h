#pragma once

#include <cstdint>

#include "platform/system.h"

namespace tolvane {

// The run's clock in seconds: the system's millisecond counter divided by
// 1000. A run's times count from its start, and the intervals it was held
// (paused, or stopped and continued) are left out of them. The 32-bit counter
// wraps after about 49 days; the differences are accumulated in 64 bits, so a
// run across the wrap keeps counting forward.
class RunClock {
 public:
  explicit RunClock(platform::Clock& clock) : clock_(clock), last_(clock.Milliseconds()) {}

  // Seconds on the counter since this clock was made.
  double Now() {
    const std::uint32_t ms = clock_.Milliseconds();
    total_ += static_cast<std::uint32_t>(ms - last_);
    last_ = ms;
    return static_cast<double>(total_) / 1000.0;
  }

  // A new run starts now.
  void Start() { startTime_ = Now(); }
  // The run is held now: a Pause, or a Stop while measuring.
  void Hold() { holdTime_ = Now(); }
  // The run goes on after a hold; the held interval is left out of its times.
  void Resume() { startTime_ += Now() - holdTime_; }
  // The run's time now, in seconds.
  double Elapsed() { return Now() - startTime_; }

 private:
  platform::Clock& clock_;
  std::uint32_t last_;
  std::uint64_t total_ = 0;
  double startTime_ = 0;
  double holdTime_ = 0;
};

}  // namespace tolvane
