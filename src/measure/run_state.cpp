#include "measure/run_state.h"

namespace tolvane {

const char* RunStateName(RunState state) {
  switch (state) {
    case RunState::Measuring:
      return "Measuring";
    case RunState::Paused:
      return "Paused";
    case RunState::Stopped:
      return "Stopped";
    case RunState::Watching:
      return "Watching";
  }
  return "?";
}

}  // namespace tolvane
