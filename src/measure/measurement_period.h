#pragma once

// The measurement period as the window timer takes it.
namespace tolvane {

// The timer interval while paused or watching, in milliseconds.
constexpr unsigned kWatchInterval = 300;
// The longest interval a window timer takes, in milliseconds.
constexpr unsigned kLongestTimerInterval = 0x7FFFFFFF;

// The timer interval while measuring: Round(period x 1000) milliseconds,
// halves to the even neighbour, held to 1 to kLongestTimerInterval.
unsigned PeriodMilliseconds(double periodSeconds);

}  // namespace tolvane
