#include "platform/qt/qt_repeating_timer.h"

#include <QTimer>
#include <utility>

namespace tolvane::platform::qt {

QtRepeatingTimer::QtRepeatingTimer(unsigned milliseconds, std::function<void()> tick)
    : timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, std::move(tick));
  timer_->start(static_cast<int>(milliseconds));
}

QtRepeatingTimer::~QtRepeatingTimer() = default;

}  // namespace tolvane::platform::qt
