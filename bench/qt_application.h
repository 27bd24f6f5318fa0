#pragma once

#include <QApplication>

namespace tolvane::bench {

// The one application object that drawing text and widgets need.
inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "tolvane-bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace tolvane::bench
