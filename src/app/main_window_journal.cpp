// The run journal in the main window: each recorded point goes to it, a save,
// New or an answered discard removes it, and at start-up the runs that
// programs left unsaved when they ended are offered back.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "resources/main_resources.h"

namespace tolvane {

using namespace resources;
using platform::Answer;

namespace {

std::string PointCount(std::size_t count) {
  return count == 1 ? "1 point" : std::to_string(count) + " points";
}

// The first line of the description: the date and time at which the run began.
std::string StartLine(const MeasurementSettings& settings) {
  std::string_view text = settings.Description.View();
  text = text.substr(0, text.find_first_of("\r\n"));
  return text.empty() ? "(no date and time)" : std::string(text);
}

std::string RestoreQuestion(const JournalContents& run, std::size_t older) {
  std::string text = "A run was interrupted before it was saved:\n\n" + StartLine(run.settings) +
                     "\n" + PointCount(run.points.size()) +
                     "\n\nRestore it as an unsaved experiment?\nNo discards it for good; Cancel "
                     "keeps it for the next start.";
  if (older == 1) {
    text += "\n\nOne older interrupted run waits; it is offered after a No, or at the next start.";
  } else if (older > 1) {
    text += "\n\n" + std::to_string(older) +
            " older interrupted runs wait; they are offered after a No, or at the next start.";
  }
  return text;
}

}  // namespace

void MainWindow::JournalPoint(const MeasurementPoint& point) {
  if (stateFolder_.empty() || journalStopped_) return;
  // The first point since the run began, or since it was saved, starts the
  // journal with all the points so far; until then nothing was unsaved.
  if (!journal_) {
    BeginJournal();
    return;
  }
  if (!journal_->Append(point, services_.clock.Milliseconds())) JournalFailed(journal_->Error());
}

void MainWindow::SyncJournal(bool now) {
  if (!journal_ || journalStopped_) return;
  const std::uint32_t ms = services_.clock.Milliseconds();
  if (!(now ? journal_->Sync(ms) : journal_->SyncIfDue(ms))) JournalFailed(journal_->Error());
}

void MainWindow::JournalSettings() {
  if (!journal_ || journalStopped_) return;
  if (!journal_->NoteSettings(experiment_.Settings(), services_.clock.Milliseconds())) {
    JournalFailed(journal_->Error());
  }
}

bool MainWindow::BeginJournal() {
  std::string error;
  journal_ = RunJournal::Begin(stateFolder_, experiment_.Settings(), experiment_.Points().All(),
                               services_.clock.Milliseconds(), &error);
  if (!journal_) {
    JournalFailed(error);
    return false;
  }
  // A run taken back is kept by this program's journal from now on.
  if (restoredFrom_) restoredFrom_->Remove();
  restoredFrom_.reset();
  return true;
}

// The run goes on without its journal. The message waits for the message
// timer, so that the tick that met the failure finishes first.
void MainWindow::JournalFailed(const std::string& error) {
  journalStopped_ = true;
  journalProblem_ = "The run can no longer be kept safe from a crash: " + error +
                    ".\nIt goes on in memory as before; save it to keep it.";
  Host().SetTimer(kMessageTimer, 1);
}

void MainWindow::RemoveJournal(const std::filesystem::path& savedAs) {
  if (journal_) journal_->Remove(savedAs);
  journal_.reset();
  if (restoredFrom_) restoredFrom_->Remove();
  restoredFrom_.reset();
  journalStopped_ = false;
}

// Each interrupted run is offered in turn, newest first: No discards it and
// offers the next; Yes restores it, and the older ones wait for the next
// start, when the restored run has been saved. Cancel keeps them all, and so
// does Escape or closing the question: a run is discarded only by a No.
void MainWindow::OfferInterruptedRuns() {
  struct Offer {
    std::unique_ptr<InterruptedJournal> journal;
    JournalContents run;
  };
  std::vector<Offer> offers;
  for (const auto& path : InterruptedJournal::Find(stateFolder_)) {
    std::unique_ptr<InterruptedJournal> journal = InterruptedJournal::Claim(path);
    if (!journal) continue;  // another program took it meanwhile
    JournalContents run = journal->Read();
    if (run.status == JournalContents::Status::NotAJournal) continue;  // not ours to judge
    if (run.points.empty()) {
      if (!run.damage.empty()) {
        Warn("The journal " + path.string() + " of an interrupted run is " + run.damage +
             ", so nothing could be restored from it. It was removed.");
      }
      journal->Remove();
      continue;
    }
    offers.push_back({std::move(journal), std::move(run)});
  }
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const Answer answer = Host().ShowMessage(
        {RestoreQuestion(offers[i].run, offers.size() - 1 - i), kApplicationName,
         platform::MessageButtons::YesNoCancel, platform::MessageIcon::Question});
    if (answer == Answer::No) {
      offers[i].journal->Remove();
      continue;
    }
    if (answer == Answer::Yes) RestoreRun(std::move(offers[i].journal), offers[i].run);
    return;
  }
}

bool MainWindow::RestoreRun(std::unique_ptr<InterruptedJournal> journal,
                            const JournalContents& run) {
  // Offered at start-up, before anything is recorded; should the user have
  // recorded meanwhile, that is not dropped unasked.
  if (!ConfirmDiscard()) return false;
  ClearExperiment();
  experiment_.Restore(run.settings, run.points);
  // Continue goes on from the last point, damped from its frequency.
  const Points& points = experiment_.Points();
  const MeasurementPoint& last = points.At(points.Count() - 1);
  clock_.HoldAt(last.Time.ToDouble());
  filter_.SetFilteredFrequency(last.Frequency.ToDouble());
  UpdateCaption();
  Redraw();
  // The old journal goes once this program's own holds the run.
  restoredFrom_ = std::move(journal);
  BeginJournal();
  if (!run.damage.empty()) {
    Warn("The journal of the interrupted run was " + run.damage + ": the " +
         PointCount(static_cast<std::size_t>(points.Count())) + " before that are restored.");
  }
  return true;
}

}  // namespace tolvane
