// Run control (Run, Pause, Stop, Continue), the acquisition tick and the
// small Options commands.
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/message_table.h"
#include "measure/date_stamp.h"
#include "measure/measurement_period.h"
#include "resources/main_resources.h"

namespace tolvane {

using namespace resources;
using platform::Answer;

namespace {

constexpr int kRunPointLimit = 16000;
constexpr const char* kMeasuringText = "Measuring";
constexpr const char* kPauseText = "   Pause";

}  // namespace

void MainWindow::SetMeasuringTimer() {
  Host().SetTimer(kAcquisitionTimer, PeriodMilliseconds(experiment_.Settings().Period.ToDouble()));
}

bool MainWindow::ClaimDevice() {
  VizaDevice& device = services_.device;
  if (device.DeviceReady() == 0) {
    ShowMessage(MsgSystemNotReady);
    return false;
  }
  if (!device.DeviceUserName().empty() && ShowMessage(MsgSystemUsed) != Answer::Yes) {
    return false;
  }
  device.DeviceSetUser(kApplicationName);
  deviceClaimed_ = true;
  return true;
}

void MainWindow::ReleaseDevice() {
  if (!deviceClaimed_) return;
  services_.device.DeviceSetUser("");
  deviceClaimed_ = false;
}

bool MainWindow::PrepareRun() {
  if (!ClaimDevice()) return false;
  SetStatus(FieldTime, "");
  filter_.SetWeights(experiment_.Settings().Period.ToDouble(), common_.Damping.ToDouble());
  return true;
}

void MainWindow::ArmDevice() {
  VizaDevice& device = services_.device;
  device.DeviceSelectInput(common_.InputNumber);
  device.DeviceSetMeasurement(kMeasurementMode, experiment_.Settings().Period);
  device.DeviceStart();
}

void MainWindow::TakeDrawContext() {
  drawDC_ = Host().GetDC();
  drawDC_->SelectPen(curvePen_);
  drawDC_->IntersectClipRect(plotRect_);
}

void MainWindow::Resume() {
  SetStatus(FieldState, kMeasuringText);
  SetMeasuringTimer();
  runState_ = RunState::Measuring;
  clock_.Resume();
}

// Run and Continue do nothing while measuring and resume a paused run;
// true when neither was the case and a run is still to be started.
bool MainWindow::ResumeOrStart() {
  if (runState_ == RunState::Measuring) return false;
  if (runState_ == RunState::Paused) {
    Resume();
    return false;
  }
  return true;
}

void MainWindow::RunButton() {
  if (!ResumeOrStart()) return;
  if (!ConfirmDiscard()) {
    StopButton();
    return;
  }
  if (runState_ == RunState::Stopped && !PrepareRun()) return;
  experiment_.SetDescription(
      StampDescription(experiment_.Settings().Description.View(), services_.system.Now()));
  runState_ = RunState::Measuring;
  experiment_.BeginRun();
  plotter_.PenUp = true;
  Host().SetCaption(kApplicationName);
  DrawFrame();
  TakeDrawContext();
  SetStatus(FieldState, kMeasuringText);
  ArmDevice();
  SetMeasuringTimer();
  clock_.Start();
}

void MainWindow::PauseButton() {
  switch (runState_) {
    case RunState::Paused:
    case RunState::Watching:
      return;
    case RunState::Stopped:
      if (!PrepareRun()) return;
      runState_ = RunState::Watching;
      break;
    case RunState::Measuring:
      clock_.Hold();
      runState_ = RunState::Paused;
      break;
  }
  Host().SetTimer(kAcquisitionTimer, kWatchInterval);
  SetStatus(FieldCount, "");
  SetStatus(FieldState, kPauseText);
}

void MainWindow::StopButton() {
  if (runState_ == RunState::Measuring) clock_.Hold();
  ReleaseDevice();
  runState_ = RunState::Stopped;
  Host().KillTimer(kAcquisitionTimer);
  drawDC_.reset();
  SetStatus(FieldState, "");
  SetStatus(FieldFrequency, "");
}

void MainWindow::ContinueButton() {
  if (!ResumeOrStart()) return;
  // Nothing recorded since the last New, Open or Save, or no room for more.
  if (!experiment_.IsModified() || !experiment_.Points().HasRoom()) return;
  if (runState_ == RunState::Stopped && !PrepareRun()) return;
  runState_ = RunState::Measuring;
  plotter_.PenUp = true;
  TakeDrawContext();
  SetStatus(FieldState, kMeasuringText);
  SetMeasuringTimer();
  clock_.Resume();
}

// ---------------------------------------------------------------------------
// The acquisition tick: poll, damp, show, and while measuring record and draw.

std::string MainWindow::TimeReadout(double seconds) const {
  return FormatQuantity(seconds, experiment_.TimeScale(), 0, 0, true);
}

std::string MainWindow::FrequencyReadout(double relativeHz) const {
  return FormatQuantity(relativeHz, experiment_.FrequencyScale(), 0, 4, true);
}

void MainWindow::Timer(int id) {
  if (id == kAcquisitionTimer) AcquisitionTick();
  if (id == kMessageTimer) {
    Host().KillTimer(kMessageTimer);
    // Taken first: the window repaints while the message is open, and a
    // paint must not post it again.
    const std::string problem = std::exchange(configurationProblem_, {});
    if (!problem.empty()) Warn(problem);
  }
}

void MainWindow::AcquisitionTick() {
  VizaDevice& device = services_.device;
  if (device.DeviceResultReady() != 1) return;
  const double elapsed = clock_.Elapsed();
  const double filtered = filter_.Step(device.DeviceReadFrequency().ToDouble());
  const double base = experiment_.BaseFrequency();
  SetStatus(FieldFrequency, FrequencyReadout(filtered - base));
  if (runState_ != RunState::Measuring) return;

  SetStatus(FieldTime, TimeReadout(elapsed));
  experiment_.Record(MeasurementPoint(elapsed, filtered));
  const Points& points = experiment_.Points();
  SetStatus(FieldCount, std::to_string(points.Count()));
  if (drawDC_) plotter_.PlotPoint(*drawDC_, mapping_, elapsed, filtered - base);
  // A run stops at 16000 points; one continued beyond that stops while the
  // collection still has room for the settings block that a save appends.
  if (points.Count() == kRunPointLimit || !points.HasRoom()) StopButton();
  if (common_.StopAtMaxTime != 0 && elapsed >= experiment_.TimeScale().Max) StopButton();
  ArmDevice();
}

// ---------------------------------------------------------------------------
// Options.

void MainWindow::SetBaseFrequency() {
  experiment_.SetBaseFrequencyText(FormatNumber(filter_.FilteredFrequency() / 1e6, 0, 6) + " MHz");
  Redraw();
}

void MainWindow::ZeroBaseFrequency() {
  experiment_.SetBaseFrequencyText("0 MHz");
  Redraw();
}

void MainWindow::StopIfMaxTime() {
  common_.StopAtMaxTime = common_.StopAtMaxTime ? 0 : 1;
  Host().CheckMenuItem(CmStopAtMaxTime, common_.StopAtMaxTime != 0);
}

void MainWindow::SlopeAnalysis() {
  const bool on = common_.SlopeAnalysis != kSlopeAnalysisOn;
  common_.SlopeAnalysis = on ? kSlopeAnalysisOn : 0;
  Host().CheckMenuItem(CmSlopeAnalysis, on);
}

}  // namespace tolvane
