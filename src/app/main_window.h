#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "data/points.h"
#include "data/records.h"
#include "graph/graph_painter.h"
#include "graph/plot_geometry.h"
#include "measure/run_clock.h"
#include "measure/viza_device.h"
#include "platform/system.h"
#include "platform/window.h"
#include "units/quantity.h"

namespace tolvane {

// The run states; the numbers are those of the commands that enter them.
enum class RunState : int { Measuring = 201, Paused = 202, Stopped = 203, Watching = 405 };
const char* RunStateName(RunState state);

// What the main window takes from outside: the meter, the clock and the
// system services. Tests pass a scripted meter, a stepped clock and a fake disk.
struct MainWindowServices {
  VizaDevice& device;
  platform::Clock& clock;
  platform::SystemServices& system;
};

// The main window: it holds the whole state of the open experiment and sends
// every command, key, button, timer tick and mouse message to its handler.
class MainWindow : public platform::Window {
 public:
  MainWindow(platform::WindowHost& host, MainWindowServices services);
  ~MainWindow() override;

  // Window system operations.
  void SetupWindow() override;
  void Paint(platform::DeviceContext& dc) override;
  void Command(int id, platform::CommandSource source) override;
  void Timer(int id) override;
  void Resized(platform::Size client) override;
  void Activated(platform::ActivationCause cause) override;
  void Mouse(const platform::MouseEvent& event) override;
  void CloseRequested() override;

  // Operations other parts of the program call.
  void Redraw();
  bool ConfirmDiscard();
  void ClearExperiment();
  platform::Answer ShowMessage(int number);
  // A message of its own, titled "Tolvane", with an exclamation mark and OK.
  void Warn(const std::string& text);

  // Read access for the status of the experiment (tests and the report).
  RunState State() const { return runState_; }
  const Points& ExperimentPoints() const { return *points_; }
  const MeasurementSettings& Settings() const { return settings_; }
  MeasurementSettings& MutableSettings() { return settings_; }
  const CommonSettings& Common() const { return common_; }
  const ConfigurationRecord& Configuration() const { return configuration_; }
  const AxisScale& TimeScale() const { return timeScale_; }
  const AxisScale& FrequencyScale() const { return frequencyScale_; }
  double BaseFrequency() const { return baseFrequency_; }
  double FilteredFrequency() const { return filteredFrequency_; }
  double DampingFactor() const { return dampingFactor_; }
  double InputWeight() const { return inputWeight_; }
  bool IsModified() const { return modified_; }
  bool IsUntitled() const { return untitled_; }
  bool IsDeviceClaimed() const { return deviceClaimed_; }
  const std::string& FileTitle() const { return fileTitle_; }
  const platform::Rect& PlotRect() const { return plotRect_; }
  const PlotMapping& Mapping() const { return mapping_; }

 private:
  // The command map: which handler a command number reaches.
  using Handler = void (MainWindow::*)();
  static Handler MenuHandler(int command);
  static Handler ButtonHandler(int id);

  // Start-up.
  void CreateControls();
  void LoadConfiguration();
  void ParseSettingsTexts();
  void RefreshCurvePen();

  // File menu.
  void New();
  void Open();
  void Save();
  void SaveAs();
  void PageSetup();
  void Print();
  void WriteConfiguration();
  void Exit();
  bool Teardown();

  // Run control and the acquisition tick.
  void RunButton();
  void PauseButton();
  void StopButton();
  void ContinueButton();
  void Resume();
  bool ResumeOrStart();
  bool ClaimDevice();
  void ReleaseDevice();
  bool PrepareRun();
  void ComputeDampingWeights();
  void ArmDevice();
  void TakeDrawContext();
  void AcquisitionTick();
  void SetMeasuringTimer();
  std::string TimeReadout(double seconds) const;
  std::string FrequencyReadout(double relativeHz) const;

  // Options.
  void SetBaseFrequency();
  void ZeroBaseFrequency();
  void StopIfMaxTime();
  void SlopeAnalysis();

  // Methods menu.
  void RefreshMethods();
  void SelectMethod(int slot);
  void InsertMethod();
  void DeleteMethod();

  // Experiment files and the text export.
  bool ReadExperimentFile(const std::filesystem::path& path);
  bool WriteExperimentFile(const std::filesystem::path& path);
  bool WriteTextFile(const std::filesystem::path& path);
  enum class WriteOutcome { NoSpace, Failed, Written };
  WriteOutcome WriteWithProgress(const std::filesystem::path& path, std::uint64_t spaceNeeded,
                                 std::string_view progress, std::span<const std::uint8_t> bytes,
                                 std::string& error);
  void UpdateCaption();
  void RememberFolder(const std::string& folder);

  // Commands that later work fills in.
  void MeasurementDialog();
  void DescriptionDialog();
  void TimeAxisDialog();
  void FrequencyAxisDialog();
  void InputDialog();
  void PeriodDialog();
  void BaseFrequencyDialog();
  void GraphSetup();
  void HelpIndex();
  void ModuleInfo();
  void About();
  void NotAvailable(std::string_view what);

  // Graph.
  void DrawFrame();
  void SetStatus(int field, std::string_view text);

  MainWindowServices services_;
  RunClock clock_;

  // Experiment and settings.
  ConfigurationRecord configuration_{};
  MeasurementSettings settings_{};
  CommonSettings common_{};
  AxisScale timeScale_;
  AxisScale frequencyScale_;
  double baseFrequency_ = 0;
  std::unique_ptr<Points> points_;
  bool modified_ = false;
  bool untitled_ = true;
  std::string fileTitle_;
  std::filesystem::path filePath_;  // the bound file, with its folder
  std::filesystem::path startDirectory_;
  std::string lastFolder_;  // folder of the last file dialog
  int openFilterIndex_ = 1;
  int saveFilterIndex_ = 1;

  // Run.
  RunState runState_ = RunState::Stopped;
  bool deviceClaimed_ = false;
  double startTime_ = 0;
  double elapsedTime_ = 0;
  double holdTime_ = 0;
  double filteredFrequency_ = 0;
  double dampingFactor_ = 0;
  double inputWeight_ = 1;
  std::unique_ptr<platform::DeviceContext> drawDC_;
  platform::Pen curvePen_;

  // Graph.
  platform::Rect plotRect_{100, 70, 100, 80};
  PlotMapping mapping_;
  CurvePlotter plotter_;
  platform::Point marker1_{-1, -1};
  platform::Point marker2_{-1, -1};
  bool marker1Shown_ = false;
  bool marker2Shown_ = false;
  bool closed_ = false;
  std::string configurationProblem_;  // shown once the window is up
};

}  // namespace tolvane
