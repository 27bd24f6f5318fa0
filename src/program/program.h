#pragma once

#include <functional>

namespace tolvane::platform::qt {
class QtWindowHost;
}

namespace tolvane {

// The whole program: the application object, the meter, the main window and
// the message loop. `started`, when given, sees the window once it has been
// created and before the loop runs (the start-up benchmark watches for the
// first paint through it).
int RunTolvane(int argc, char** argv,
               const std::function<void(platform::qt::QtWindowHost&)>& started = {});

}  // namespace tolvane
