#include "platform/qt/qt_timer_set.h"

#include <QTimer>
#include <algorithm>

namespace tolvane::platform::qt {

QtTimerSet::QtTimerSet(std::function<void(int)> tick) : tick_(std::move(tick)) {}

QtTimerSet::~QtTimerSet() { KillAll(); }

void QtTimerSet::Set(int id, unsigned milliseconds) {
  std::unique_ptr<QTimer>& timer = timers_[id];
  if (timer == nullptr) {
    timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] {
      if (tick_) tick_(id);
    });
  }
  timer->start(static_cast<int>(std::clamp<unsigned>(milliseconds, 1u, 0x7FFFFFFFu)));
}

void QtTimerSet::Kill(int id) {
  // Stopped, not deleted: the timer may be the one whose tick is running.
  const auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

void QtTimerSet::KillAll() {
  for (auto& [id, timer] : timers_) timer->stop();
}

std::optional<unsigned> QtTimerSet::Interval(int id) const {
  const QTimer* timer = Timer(id);
  if (timer == nullptr || !timer->isActive()) return std::nullopt;
  return static_cast<unsigned>(timer->interval());
}

QTimer* QtTimerSet::Timer(int id) const {
  const auto it = timers_.find(id);
  return it == timers_.end() ? nullptr : it->second.get();
}

}  // namespace tolvane::platform::qt
