#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

namespace tolvane::platform::qt {

// The timers of one window or dialog, by id. They are precise: a coarse timer
// may fire a few per cent early, and a tick that comes before the meter's
// gate time has passed finds no reading, so a point would be lost. Like every
// Qt timer they tick in whatever loop runs, also in that of a modal dialog.
class QtTimerSet {
 public:
  // `tick` hears every tick by the timer's id.
  explicit QtTimerSet(std::function<void(int id)> tick);
  ~QtTimerSet();
  QtTimerSet(const QtTimerSet&) = delete;
  QtTimerSet& operator=(const QtTimerSet&) = delete;

  // Starts timer `id`; setting an id again replaces its interval.
  void Set(int id, unsigned milliseconds);
  void Kill(int id);
  void KillAll();

  // The interval of a running timer; none when it is not set.
  std::optional<unsigned> Interval(int id) const;
  // The Qt timer behind `id` (running or not); nullptr when never set.
  QTimer* Timer(int id) const;

 private:
  std::function<void(int)> tick_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace tolvane::platform::qt
