#pragma once

namespace tolvane {

// The measurement periods a user may type, in seconds.
constexpr double kLowestPeriod = 0.05;
constexpr double kHighestPeriod = 100;

inline bool IsPeriodAllowed(double seconds) {
  return seconds >= kLowestPeriod && seconds <= kHighestPeriod;
}

}  // namespace tolvane
