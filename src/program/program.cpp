#include "program/program.h"

#include <cstdio>

#include "app/main_window.h"
#include "measure/device_loader.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_export_services.h"
#include "platform/qt/qt_window_host.h"
#include "platform/system.h"
#include "resources/analysis_menu.h"
#include "resources/main_resources.h"

namespace tolvane {

int RunTolvane(int argc, char** argv,
               const std::function<void(platform::qt::QtWindowHost&)>& started) {
  using platform::qt::QtApplication;

  if (!QtApplication::DisplayAvailable()) {
    std::fprintf(stderr,
                 "Tolvane needs a display: start it from a desktop session, or run it headless "
                 "with 'xvfb-run make run'.\n");
    return 1;
  }
  QtApplication application(argc, argv);

  platform::SteadyClock clock;
  platform::LocalSystem system;
  // A maker's device library when one is installed, the simulated meter otherwise.
  LoadResult meter = LoadDevice(clock);

  platform::qt::QtExportServices exports;
  platform::qt::QtWindowHost host;
  MainWindow window(host, MainWindowServices{*meter.device, clock, system, &exports});
  host.Create();
  host.SetAccelerators(resources::ProgramAccelerators());
  if (!meter.message.empty()) {
    host.ShowMessage({meter.message, resources::kApplicationName, platform::MessageButtons::Ok,
                      platform::MessageIcon::Exclamation});
  }
  if (started) started(host);
  return application.Run();
}

}  // namespace tolvane
