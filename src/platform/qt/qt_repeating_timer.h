#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace tolvane::platform::qt {

// Calls `tick` every `milliseconds` from the application's event loop, also
// while a modal dialog or message box is open, until it is destroyed. For
// work of the program's own beside the windows' timers, such as keeping a
// network meter's conversation going. While `tick` itself waits in a modal
// box, this timer does not fire again (other timers do).
class QtRepeatingTimer {
 public:
  QtRepeatingTimer(unsigned milliseconds, std::function<void()> tick);
  ~QtRepeatingTimer();
  QtRepeatingTimer(const QtRepeatingTimer&) = delete;
  QtRepeatingTimer& operator=(const QtRepeatingTimer&) = delete;

 private:
  std::unique_ptr<QTimer> timer_;
};

}  // namespace tolvane::platform::qt
