#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/colour.h"

class QWidget;

namespace tolvane::platform::qt::testing {

// The layer's colour of red, green and blue: red in the lowest byte.
constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{red} | (Colour{green} << 8) | (Colour{blue} << 16);
}

// Lets Qt's loop run until `done` holds or `timeoutMs` has passed; the answer
// is whether `done` held. The tests wait for events this way, never by sleeping.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs `step` on the active modal window (once one is up) from inside its
// loop, until `step` answers true. A modal window still open after
// `timeoutMs` is closed, and `failed` is set, so a broken test ends.
class ModalScript {
 public:
  explicit ModalScript(std::function<bool(QWidget& modal)> step, int timeoutMs = 10000);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;
  bool failed() const { return *failed_; }

 private:
  struct Timers;
  std::unique_ptr<Timers> timers_;
  std::unique_ptr<bool> failed_;
};

}  // namespace tolvane::platform::qt::testing
