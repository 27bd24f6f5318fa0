// The program as a user starts it, ending once its main window has been painted.
#include "first_paint.h"
#include "platform/qt/qt_window_host.h"
#include "program/program.h"

int main(int argc, char** argv) {
  return tolvane::RunTolvane(argc, argv, [](tolvane::platform::qt::QtWindowHost& host) {
    new tolvane::bench::QuitAfterFirstPaint(host.ClientWidget());
  });
}
