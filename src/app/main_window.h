#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/allan_dialog.h"
#include "data/experiment.h"
#include "data/records.h"
#include "graph/fit_axes.h"
#include "graph/graph_painter.h"
#include "graph/plot_geometry.h"
#include "measure/damping_filter.h"
#include "measure/run_clock.h"
#include "measure/run_state.h"
#include "measure/viza_device.h"
#include "platform/export_services.h"
#include "platform/system.h"
#include "platform/window.h"

namespace tolvane {

// What the main window takes from outside: the meter, the clock and the
// system services. Tests pass a scripted meter, a stepped clock and a fake disk.
// The clipboard and picture files of the Analysis menu are optional: without
// them the Allan deviation dialog says it cannot copy or save a picture.
struct MainWindowServices {
  VizaDevice& device;
  platform::Clock& clock;
  platform::SystemServices& system;
  platform::ExportServices* exports = nullptr;
};

// The main window: it owns the open experiment, the run and the graph, and
// sends every command, key, button, timer tick and mouse message to its handler.
class MainWindow : public platform::Window {
 public:
  // The window's timers: the acquisition's, and one that shows a message
  // once the window has been drawn.
  static constexpr int kAcquisitionTimer = 0;
  static constexpr int kMessageTimer = 1;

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

  // The parts, for the tests and the report. Tests set settings through the
  // experiment, whose setters keep its scales in step with its texts.
  RunState State() const { return runState_; }
  const Experiment& CurrentExperiment() const { return experiment_; }
  Experiment& CurrentExperiment() { return experiment_; }
  const DampingFilter& Filter() const { return filter_; }
  const CommonSettings& Common() const { return common_; }
  const ConfigurationRecord& Configuration() const { return configuration_; }
  bool IsDeviceClaimed() const { return deviceClaimed_; }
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
  void RefreshCurvePen();

  // File menu.
  void New();
  void Open();
  void Save();
  void SaveAs();
  void SaveUnderName(int fileType);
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
  enum class WriteOutcome { Refused, Failed, Written };  // refused: nothing tried, user told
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

  // Analysis menu.
  void Statistics();
  void AllanDeviation();
  void FitAxesToData();
  // A double-click at p: the axes of before the fit come back when it lands
  // in the plot, left of it or below it. False when there was nothing to undo.
  bool UnfitAxes(platform::Point p);

  // Graph.
  void PaintGraph(platform::DeviceContext& dc);
  void DrawFrame();
  void SetStatus(int field, std::string_view text);

  MainWindowServices services_;
  RunClock clock_;
  DampingFilter filter_;
  Experiment experiment_;

  // Settings.
  ConfigurationRecord configuration_{};
  CommonSettings common_{};
  std::filesystem::path startDirectory_;
  std::string lastFolder_;  // folder of the last file dialog
  int openFilterIndex_ = 1;
  int saveFilterIndex_ = 1;

  // Run.
  RunState runState_ = RunState::Stopped;
  bool deviceClaimed_ = false;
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
  std::string configurationProblem_;  // shown once the window has been drawn

  // Analysis: the Allan deviation dialog's choices, kept between openings,
  // and the axis texts of before the first fit to data.
  analysis::AllanChoices allanChoices_;
  std::optional<FitTexts> axesBeforeFit_;
};

}  // namespace tolvane
