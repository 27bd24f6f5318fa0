// The baseline of the start-up benchmark: a bare Qt window with a menu bar,
// ending once it has been painted.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "first_paint.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("&File"));
  auto* client = new QWidget(&window);
  window.setCentralWidget(client);
  window.resize(1320, 860);
  new tolvane::bench::QuitAfterFirstPaint(client);
  window.show();
  return QApplication::exec();
}
