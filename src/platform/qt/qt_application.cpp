#include "platform/qt/qt_application.h"

#include <QApplication>
#include <cstdlib>

#include "platform/qt/qt_window_host.h"

namespace tolvane::platform::qt {

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

QtApplication::QtApplication(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setApplicationName(QStringLiteral("Tolvane"));
  // Closing a dialog or a hidden window must not end the program; the main
  // window's destruction does.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtApplication::~QtApplication() = default;

bool QtApplication::DisplayAvailable() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

int QtApplication::Run() {
  if (QtWindowHost::OpenWindows() == 0) return 0;
  return QApplication::exec();
}

}  // namespace tolvane::platform::qt
