#pragma once

// The measurement period as the window timer takes it.
namespace tolvane {

// The timer interval while measuring: Round(period x 1000) milliseconds,
// halves to the even neighbour, and at least 1.
unsigned PeriodMilliseconds(double periodSeconds);

}  // namespace tolvane
