#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "measure/fake_clock.h"
#include "measure/scripted_meter.h"
#include "resources/main_resources.h"
#include "support/headless_host.h"

namespace tolvane {
inline void PrintTo(RunState state, std::ostream* os) { *os << RunStateName(state); }
}  // namespace tolvane

namespace tolvane::testing {

// The system as the tests want it: a private folder as the current one, a
// fixed date and time, and as much free space as the test says.
class FakeSystem final : public platform::SystemServices {
 public:
  platform::DateTime Now() override { return now; }
  std::filesystem::path CurrentDirectory() override { return folder; }
  std::optional<std::uint64_t> FreeSpace(const std::filesystem::path&) override { return free; }

  std::filesystem::path folder;
  platform::DateTime now{2001, 3, 5, 9, 5, 7};
  std::optional<std::uint64_t> free = std::uint64_t{1} << 30;
};

// A main window on a headless host, with a scripted meter and a clock the
// test steps by hand.
class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() /
              ("tolvane-app-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(folder_);
    system_.folder = folder_;
  }
  ~AppTest() override {
    window_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  void Start() {
    window_ = std::make_unique<MainWindow>(host_, MainWindowServices{meter_, clock_, system_});
    host_.Create();
    host_.SetAccelerators(resources::MainAccelerators());
  }
  MainWindow& Window() { return *window_; }

  // One tick with a ready reading after `seconds` of run time.
  void Tick(double reading, double seconds = 1.0) {
    clock_.AdvanceSeconds(seconds);
    meter_.Readings.push_back(reading);
    host_.FireTimer(0);
  }
  // Starts a run on a fresh experiment and records `count` points one second apart.
  void Record(int count, double reading = 10e6) {
    host_.ClickButton(resources::CmRun);
    for (int i = 0; i < count; ++i) Tick(reading);
  }

  std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
  platform::FileDialogResult Chosen(const std::string& name, int filterIndex = 1) const {
    return {true, Path(name).string(), name, folder_.string(), filterIndex};
  }
  std::vector<std::uint8_t> FileBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Field(int id) const { return host_.ControlText(id); }

  std::filesystem::path folder_;
  FakeClock clock_{1000};
  ScriptedMeter meter_;
  FakeSystem system_;
  HeadlessHost host_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace tolvane::testing
