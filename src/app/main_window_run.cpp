// Run control (Run, Pause, Stop, Continue), the acquisition tick and the
// small Options commands.
#include <cmath>
#include <string>

#include "app/main_window.h"
#include "app/message_table.h"
#include "data/quantity_texts.h"
#include "measure/date_stamp.h"
#include "resources/main_resources.h"

namespace tolvane {

using namespace resources;
using platform::Answer;

namespace {

constexpr int kAcquisitionTimer = 0;
constexpr unsigned kWatchInterval = 300;  // ms, while paused or watching
constexpr int kRunPointLimit = 16000;
constexpr const char* kMeasuringText = "Measuring";
constexpr const char* kPauseText = "   Pause";

// Round to the nearest millisecond, halves to even.
unsigned PeriodMilliseconds(double period) {
  const double ms = std::nearbyint(period * 1000.0);
  return ms < 1 ? 1u : static_cast<unsigned>(ms);
}

}  // namespace

const char* RunStateName(RunState state) {
  switch (state) {
    case RunState::Measuring:
      return "Measuring";
    case RunState::Paused:
      return "Paused";
    case RunState::Stopped:
      return "Stopped";
    case RunState::Watching:
      return "Watching";
  }
  return "?";
}

void MainWindow::SetMeasuringTimer() {
  Host().SetTimer(kAcquisitionTimer, PeriodMilliseconds(settings_.Period.ToDouble()));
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

void MainWindow::ComputeDampingWeights() {
  const double damping = common_.Damping.ToDouble();
  dampingFactor_ = damping > 0 ? std::exp(-settings_.Period.ToDouble() / damping) : 0.0;
  inputWeight_ = 1.0 - dampingFactor_;
}

bool MainWindow::PrepareRun() {
  if (!ClaimDevice()) return false;
  SetStatus(FieldTime, "");
  ComputeDampingWeights();
  return true;
}

void MainWindow::ArmDevice() {
  VizaDevice& device = services_.device;
  device.DeviceSelectInput(common_.InputNumber);
  device.DeviceSetMeasurement(kMeasurementMode, settings_.Period);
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
  startTime_ += clock_.Now() - holdTime_;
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
  const std::string stamped =
      StampDescription(settings_.Description.View(), services_.system.Now());
  settings_.Description.Assign(stamped);
  runState_ = RunState::Measuring;
  modified_ = true;
  untitled_ = true;
  plotter_.PenUp = true;
  points_->Clear();
  Host().SetCaption(kApplicationName);
  settings_.TimeTexts.MinText.Assign("0");
  ParseTimeRange(settings_.TimeTexts, timeScale_);
  DrawFrame();
  TakeDrawContext();
  SetStatus(FieldState, kMeasuringText);
  ArmDevice();
  SetMeasuringTimer();
  startTime_ = clock_.Now();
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
      holdTime_ = clock_.Now();
      runState_ = RunState::Paused;
      break;
  }
  Host().SetTimer(kAcquisitionTimer, kWatchInterval);
  SetStatus(FieldCount, "");
  SetStatus(FieldState, kPauseText);
}

void MainWindow::StopButton() {
  if (runState_ == RunState::Measuring) holdTime_ = clock_.Now();
  ReleaseDevice();
  runState_ = RunState::Stopped;
  Host().KillTimer(kAcquisitionTimer);
  drawDC_.reset();
  SetStatus(FieldState, "");
  SetStatus(FieldFrequency, "");
}

void MainWindow::ContinueButton() {
  if (!ResumeOrStart()) return;
  if (!modified_) return;
  if (runState_ == RunState::Stopped && !PrepareRun()) return;
  runState_ = RunState::Measuring;
  plotter_.PenUp = true;
  TakeDrawContext();
  SetStatus(FieldState, kMeasuringText);
  SetMeasuringTimer();
  startTime_ += clock_.Now() - holdTime_;
}

// ---------------------------------------------------------------------------
// The acquisition tick: poll, damp, show, and while measuring record and draw.

std::string MainWindow::TimeReadout(double seconds) const {
  return FormatQuantity(seconds, timeScale_, 0, 0, true);
}

std::string MainWindow::FrequencyReadout(double relativeHz) const {
  return FormatQuantity(relativeHz, frequencyScale_, 0, 4, true);
}

void MainWindow::Timer(int id) {
  if (id == kAcquisitionTimer) AcquisitionTick();
}

void MainWindow::AcquisitionTick() {
  VizaDevice& device = services_.device;
  if (device.DeviceResultReady() != 1) return;
  elapsedTime_ = clock_.Now() - startTime_;
  const double reading = device.DeviceReadFrequency().ToDouble();
  filteredFrequency_ = dampingFactor_ * filteredFrequency_ + inputWeight_ * reading;
  SetStatus(FieldFrequency, FrequencyReadout(filteredFrequency_ - baseFrequency_));
  if (runState_ != RunState::Measuring) return;

  SetStatus(FieldTime, TimeReadout(elapsedTime_));
  points_->Append(MeasurementPoint(elapsedTime_, filteredFrequency_));
  // A save during the run does not cover the points recorded after it.
  modified_ = true;
  SetStatus(FieldCount, std::to_string(points_->Count()));
  if (drawDC_) {
    plotter_.PlotPoint(*drawDC_, mapping_, elapsedTime_, filteredFrequency_ - baseFrequency_);
  }
  // A run stops at 16000 points; one continued beyond that stops while the
  // collection still has room for the settings block that a save appends.
  if (points_->Count() == kRunPointLimit || !points_->HasRoom()) StopButton();
  if (common_.StopAtMaxTime != 0 && elapsedTime_ >= timeScale_.Max) StopButton();
  ArmDevice();
}

// ---------------------------------------------------------------------------
// Options.

void MainWindow::SetBaseFrequency() {
  const std::string text = FormatNumber(filteredFrequency_ / 1000000.0, 0, 6) + " MHz";
  settings_.BaseFrequencyText.Assign(text);
  ParseFrequency(settings_.BaseFrequencyText, baseFrequency_);
  Redraw();
}

void MainWindow::ZeroBaseFrequency() {
  settings_.BaseFrequencyText.Assign("0 MHz");
  ParseFrequency(settings_.BaseFrequencyText, baseFrequency_);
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
