#pragma once

namespace tolvane {

// The states of a run; the numbers are those of the commands that enter them.
// Measuring records a point at each ready reading; Paused holds a run and
// shows the readings; Stopped is no run; Watching shows the readings without
// a run (Pause from Stopped).
enum class RunState : int { Measuring = 201, Paused = 202, Stopped = 203, Watching = 405 };

const char* RunStateName(RunState state);

}  // namespace tolvane
