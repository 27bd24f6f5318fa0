#pragma once

#include <memory>

class QApplication;

namespace tolvane::platform::qt {

// The application object: Qt's, named "Tolvane". Its loop runs until the
// last window of the program has been destroyed.
class QtApplication {
 public:
  QtApplication(int& argc, char** argv);
  ~QtApplication();
  QtApplication(const QtApplication&) = delete;
  QtApplication& operator=(const QtApplication&) = delete;

  // Whether a window system is there to show windows on: false when none of
  // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set.
  static bool DisplayAvailable();

  // Runs the message loop until the main window is destroyed; returns at
  // once when no window is open.
  int Run();

  QApplication& Application() const { return *application_; }

 private:
  std::unique_ptr<QApplication> application_;
};

}  // namespace tolvane::platform::qt
