// The run journal through the main window: a run of a program that ended
// without saving is offered at the next start and restored; saving, New and
// an answered discard remove the journal; programs at once keep their own;
// and a real program killed during its run is restored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "resources/main_resources.h"
#include "support/fake_clock.h"
#include "support/fake_printer.h"
#include "support/fake_system.h"
#include "support/headless_host.h"
#include "support/scripted_meter.h"
#include "support/temp_folder.h"

namespace tolvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace resources;
using platform::Answer;

constexpr const char* kStamp = "Date & time:  2001.03.05  &  9:05:07";

// One program: a main window with its own host, meter and clock, in the
// folders of the test. Destroying it without closing the window is the
// program ending during its run: it leaves its journal as it is.
struct Program {
  explicit Program(FakeSystem& system)
      : window(
            std::make_unique<MainWindow>(host, MainWindowServices{meter, clock, system, printer})) {
    host.Create();
    host.SetAccelerators(MainAccelerators());
  }
  // The window system's first paint, and the messages that wait for it.
  void Show() {
    host.PaintIfPending();
    host.FireTimer(MainWindow::kMessageTimer);
  }
  void Tick(double reading, double seconds = 1.0) {
    clock.AdvanceSeconds(seconds);
    meter.Readings.push_back(reading);
    host.FireTimer(MainWindow::kAcquisitionTimer);
  }
  // A new run of `count` points one second apart: 10 MHz, 10 MHz + 1 Hz, ...
  void Record(int count) {
    host.ClickButton(CmRun);
    for (int i = 0; i < count; ++i) Tick(10e6 + i);
  }
  Experiment& Current() { return window->CurrentExperiment(); }

  FakeClock clock{1000};
  ScriptedMeter meter;
  FakePrinter printer;
  HeadlessHost host;
  std::unique_ptr<MainWindow> window;
};

class JournalTest : public ::testing::Test {
 public:
  JournalTest() { system_.folder = temp_.Path(); }

  std::unique_ptr<Program> Start() { return std::make_unique<Program>(system_); }
  fs::path State() const { return temp_ / "state"; }
  // The files in the state folder, by name.
  std::vector<std::string> Journals() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(State(), ec), end; !ec && it != end; it.increment(ec)) {
      names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  platform::FileDialogResult Chosen(const std::string& name) const {
    return {true, (temp_ / name).string(), name, temp_.Path().string(), 1};
  }
  static std::string Question(const std::string& points, const std::string& older = "") {
    return "A run was interrupted before it was saved:\n\n" + std::string(kStamp) + "\n" + points +
           "\n\nRestore it as an unsaved experiment?\nNo discards it for good; Cancel keeps it "
           "for the next start." +
           older;
  }

  TempFolder temp_;
  FakeSystem system_;
};

void ExpectRecordedPoints(const Points& points, int count) {
  ASSERT_EQ(points.Count(), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_DOUBLE_EQ(points.At(i).Time.ToDouble(), i + 1.0) << i;
    EXPECT_DOUBLE_EQ(points.At(i).Frequency.ToDouble(), 10e6 + i) << i;
  }
}

TEST_F(JournalTest, ARunOfAProgramThatEndedIsOfferedAndRestored) {
  auto first = Start();
  first->Show();
  first->Current().SetPeriod(0.5);
  first->Record(2);
  // Typed during the run: the journal follows the settings.
  first->Current().SetDescription(std::string(kStamp) + "\r\nSample 7, second try");
  first->window->Redraw();
  first->Tick(10e6 + 2);
  ASSERT_EQ(Journals().size(), 1u);
  const std::string firstJournal = Journals()[0];
  const MeasurementSettings settings = first->Current().Settings();
  first.reset();

  auto second = Start();
  second->host.AnswerMessage(Answer::Yes);
  second->Show();
  ASSERT_EQ(second->host.Messages().size(), 1u);
  const platform::MessageBoxSpec& question = second->host.Messages()[0];
  EXPECT_EQ(question.text, Question("3 points"));
  EXPECT_EQ(question.caption, "Tolvane");
  EXPECT_EQ(question.buttons, platform::MessageButtons::YesNoCancel);
  EXPECT_EQ(question.icon, platform::MessageIcon::Question);

  // Back as an unsaved, untitled experiment with its settings.
  ExpectRecordedPoints(second->Current().Points(), 3);
  EXPECT_EQ(std::memcmp(&second->Current().Settings(), &settings, sizeof settings), 0);
  EXPECT_TRUE(second->Current().IsModified());
  EXPECT_TRUE(second->Current().IsUntitled());
  EXPECT_EQ(second->host.Caption(), "Tolvane");
  EXPECT_EQ(second->window->State(), RunState::Stopped);
  // This program keeps it in a journal of its own now.
  ASSERT_EQ(Journals().size(), 1u);
  EXPECT_NE(Journals()[0], firstJournal);

  // Continue goes on from the last point's time, damped from its frequency.
  EXPECT_EQ(second->window->Filter().FilteredFrequency(), 10e6 + 2);
  second->host.ClickButton(CmContinue);
  EXPECT_EQ(second->meter.CountCalls("DeviceStart"), 1u);  // no run armed it in this program
  second->Tick(10e6 + 3);
  ExpectRecordedPoints(second->Current().Points(), 4);
  second.reset();

  // And the restored run with its new point is kept again.
  auto third = Start();
  third->host.AnswerMessage(Answer::Yes);
  third->Show();
  EXPECT_EQ(third->host.Messages().at(0).text, Question("4 points"));
  ExpectRecordedPoints(third->Current().Points(), 4);
}

TEST_F(JournalTest, NoDiscardsTheInterruptedRun) {
  auto first = Start();
  first->Record(1);
  first.reset();

  auto second = Start();
  second->host.AnswerMessage(Answer::No);
  second->Show();
  EXPECT_EQ(second->host.Messages().at(0).text, Question("1 point"));
  EXPECT_TRUE(Journals().empty());
  EXPECT_EQ(second->Current().Points().Count(), 0);
  EXPECT_FALSE(second->Current().IsModified());
  second.reset();

  // Nothing is offered any more.
  auto third = Start();
  third->Show();
  EXPECT_TRUE(third->host.Messages().empty());
}

// Cancel, Escape or closing the question keeps every interrupted run.
TEST_F(JournalTest, CancelKeepsTheRunsForTheNextStart) {
  for (int count : {1, 2}) Start()->Record(count);
  auto second = Start();
  second->host.AnswerMessage(Answer::Cancel);
  second->Show();
  EXPECT_EQ(second->host.Messages().size(), 1u);
  EXPECT_EQ(Journals().size(), 2u);
  EXPECT_EQ(second->Current().Points().Count(), 0);
  second.reset();
  auto third = Start();
  third->host.AnswerMessage(Answer::Yes);
  third->Show();
  ExpectRecordedPoints(third->Current().Points(), 2);
}

// Whatever ends the unsaved run with the user's consent removes its journal;
// what keeps it keeps the journal.
TEST_F(JournalTest, SavingOrDiscardingTheRunRemovesItsJournal) {
  const struct {
    const char* what;
    std::function<void(Program&, const JournalTest&)> act;
    bool kept;
  } cases[] = {
      {"Stop", [](Program& p, const JournalTest&) { p.host.ClickButton(CmStop); }, true},
      {"Save as",
       [](Program& p, const JournalTest& t) {
         p.host.ClickButton(CmStop);
         p.host.AnswerFileDialog(t.Chosen("run.tvd"));
         p.host.ChooseMenu(CmSaveAs);
       },
       false},
      {"a save that fails",
       [](Program& p, const JournalTest& t) {
         p.host.AnswerFileDialog(t.Chosen("missing/run.tvd"));
         p.host.ChooseMenu(CmSaveAs);
       },
       true},
      {"New, not saved",
       [](Program& p, const JournalTest&) {
         p.host.AnswerMessage(Answer::No);
         p.host.ChooseMenu(CmNew);
       },
       false},
      {"New, cancelled",
       [](Program& p, const JournalTest&) {
         p.host.AnswerMessage(Answer::Cancel);
         p.host.ChooseMenu(CmNew);
       },
       true},
      {"Open, not saved",
       [](Program& p, const JournalTest&) {
         p.host.AnswerMessage(Answer::No);
         p.host.AnswerFileDialog({});
         p.host.ChooseMenu(CmOpen);
       },
       false},
      {"a new run, the old one not saved",
       [](Program& p, const JournalTest&) {
         p.host.ClickButton(CmStop);
         p.host.AnswerMessage(Answer::No);
         p.host.ClickButton(CmRun);
       },
       false},
      {"closing, not saved",
       [](Program& p, const JournalTest&) {
         p.host.AnswerMessage(Answer::No);
         p.host.RequestClose();
       },
       false},
      {"closing, saved",
       [](Program& p, const JournalTest& t) {
         p.host.AnswerMessage(Answer::Yes);
         p.host.AnswerFileDialog(t.Chosen("closed.tvd"));
         p.host.RequestClose();
       },
       false},
      {"closing, cancelled",
       [](Program& p, const JournalTest&) {
         p.host.AnswerMessage(Answer::Cancel);
         p.host.RequestClose();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto program = Start();
    program->Record(3);
    ASSERT_EQ(Journals().size(), 1u);
    c.act(*program, *this);
    EXPECT_TRUE(program->host.ScriptUsed());
    EXPECT_EQ(Journals().size(), c.kept ? 1u : 0u);
    program.reset();
    fs::remove_all(State());
  }
}

// Points recorded after a save are unsaved again: the journal starts anew
// with the whole run, and a run restored from it is untitled.
TEST_F(JournalTest, ASaveDuringTheRunStartsTheJournalAnew) {
  auto first = Start();
  first->Record(3);
  first->host.AnswerFileDialog(Chosen("run.tvd"));
  first->host.ChooseMenu(CmSaveAs);
  EXPECT_TRUE(Journals().empty());
  first->Tick(10e6 + 3);
  EXPECT_EQ(Journals().size(), 1u);
  first.reset();

  auto second = Start();
  second->host.AnswerMessage(Answer::Yes);
  second->Show();
  ExpectRecordedPoints(second->Current().Points(), 4);
  EXPECT_TRUE(second->Current().IsUntitled());
}

TEST_F(JournalTest, ProgramsAtOnceKeepTheirOwnJournals) {
  auto first = Start();
  first->Record(2);
  // The first one's journal is alive: not offered.
  auto second = Start();
  second->Show();
  EXPECT_TRUE(second->host.Messages().empty());
  second->Record(3);
  EXPECT_EQ(Journals().size(), 2u);

  first.reset();
  auto third = Start();
  third->host.AnswerMessage(Answer::Yes);
  third->Show();
  ASSERT_EQ(third->host.Messages().size(), 1u);
  EXPECT_EQ(third->host.Messages()[0].text, Question("2 points"));
  ExpectRecordedPoints(third->Current().Points(), 2);
  // The second program records on, untouched.
  second->Tick(10e6 + 3);
  ExpectRecordedPoints(second->Current().Points(), 4);
  EXPECT_EQ(Journals().size(), 2u);
}

// Interrupted runs are offered newest first: No offers the next one; after a
// Yes the older ones wait for the next start.
TEST_F(JournalTest, SeveralInterruptedRunsAreOfferedInTurn) {
  for (int count : {1, 2, 3}) {
    auto program = Start();
    program->Record(count);
  }
  auto fourth = Start();
  fourth->host.AnswerMessage(Answer::No);
  fourth->host.AnswerMessage(Answer::Yes);
  fourth->Show();
  ASSERT_EQ(fourth->host.Messages().size(), 2u);
  EXPECT_EQ(fourth->host.Messages()[0].text,
            Question("3 points",
                     "\n\n2 older interrupted runs wait; they are offered after a No, or at "
                     "the next start."));
  EXPECT_EQ(fourth->host.Messages()[1].text,
            Question("2 points",
                     "\n\nOne older interrupted run waits; it is offered after a No, or at the "
                     "next start."));
  ExpectRecordedPoints(fourth->Current().Points(), 2);
  EXPECT_EQ(Journals().size(), 2u);  // the oldest and the fourth program's own

  // The fourth program records on; the next start is offered the oldest only.
  auto fifth = Start();
  fifth->host.AnswerMessage(Answer::Yes);
  fifth->Show();
  ASSERT_EQ(fifth->host.Messages().size(), 1u);
  EXPECT_EQ(fifth->host.Messages()[0].text, Question("1 point"));
  ExpectRecordedPoints(fifth->Current().Points(), 1);
}

// A journal damaged or cut short (by a power loss during a write, say)
// gives its run up to the fault, and the user is told how far it was read.
TEST_F(JournalTest, ADamagedJournalRestoresWhatItHoldsAndSaysSo) {
  constexpr std::size_t kPointRecords = 12 + 1120;  // where the points begin
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    int restored;
    std::string told;
  } cases[] = {
      {"cut inside the last point", [](std::string& b) { b.resize(b.size() - 7); }, 4,
       "The journal of the interrupted run was cut short after point 4: the 4 points before "
       "that are restored."},
      {"a changed byte in the third point", [](std::string& b) { b[kPointRecords + 40 + 9] ^= 1; },
       2,
       "The journal of the interrupted run was damaged after point 2: the 2 points before that "
       "are restored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(State());
    Start()->Record(5);
    ASSERT_EQ(Journals().size(), 1u);
    const fs::path journal = State() / Journals()[0];
    std::string bytes = ReadText(journal);
    c.damage(bytes);
    WriteText(journal, bytes);

    auto program = Start();
    program->host.AnswerMessage(Answer::Yes);
    program->Show();
    ASSERT_EQ(program->host.Messages().size(), 2u);
    EXPECT_EQ(program->host.Messages()[0].text, Question(std::to_string(c.restored) + " points"));
    EXPECT_EQ(program->host.Messages()[1].text, c.told);
    EXPECT_EQ(program->host.Messages()[1].icon, platform::MessageIcon::Exclamation);
    ExpectRecordedPoints(program->Current().Points(), c.restored);
  }

  // With its settings damaged, nothing can be restored; the user is told.
  fs::remove_all(State());
  Start()->Record(2);
  const fs::path journal = State() / Journals()[0];
  std::string bytes = ReadText(journal);
  bytes[100] ^= 1;
  WriteText(journal, bytes);
  auto program = Start();
  program->Show();
  ASSERT_EQ(program->host.Messages().size(), 1u);
  EXPECT_EQ(program->host.Messages()[0].text,
            "The journal " + journal.string() +
                " of an interrupted run is damaged in its settings, so nothing could be restored "
                "from it. It was removed.");
  EXPECT_TRUE(Journals().empty());
}

TEST_F(JournalTest, WithoutAStateFolderNothingIsKept) {
  system_.state = fs::path{};
  auto program = Start();
  program->Record(3);
  program->host.ClickButton(CmStop);
  program.reset();
  EXPECT_TRUE(temp_.Entries().empty());
  auto next = Start();
  next->Show();
  EXPECT_TRUE(next->host.Messages().empty());
}

// A journal that cannot be written does not stop the run; the user is told
// once, after the tick, and a save lets the next run try again.
TEST_F(JournalTest, AJournalThatCannotBeWrittenIsReportedOnce) {
  WriteText(State(), "a file where the folder belongs");
  auto program = Start();
  program->Record(3);
  EXPECT_TRUE(program->host.Messages().empty());
  ASSERT_TRUE(program->host.TimerInterval(MainWindow::kMessageTimer).has_value());
  program->host.FireTimer(MainWindow::kMessageTimer);
  program->Tick(10e6 + 3);
  ExpectRecordedPoints(program->Current().Points(), 4);
  ASSERT_EQ(program->host.Messages().size(), 1u);
  EXPECT_EQ(program->host.Messages()[0].text,
            "The run can no longer be kept safe from a crash: " + State().string() +
                " is not a folder.\nIt goes on in memory as before; save it to keep it.");

  fs::remove(State());
  program->host.AnswerFileDialog(Chosen("run.tvd"));
  program->host.ChooseMenu(CmSaveAs);
  program->Record(1);
  EXPECT_EQ(Journals().size(), 1u);
}

// ---------------------------------------------------------------------------
// A real program killed during its run: a child process of the test records
// at the shortest period (every twentieth point reaches the disk), tells the
// test through a pipe how many points it has recorded, and is killed with
// SIGKILL; a new program restores the run.

constexpr int kReported = 150;

// In the child: records, reports after kReported points, and then either
// waits to be killed or records on while it is killed. Never returns.
[[noreturn]] void RecordUntilKilled(FakeSystem& system, int report, bool recordOn) {
  FakeClock clock{1000};
  ScriptedMeter meter;
  FakePrinter printer;
  HeadlessHost host;
  MainWindow window(host, MainWindowServices{meter, clock, system, printer});
  host.Create();
  window.CurrentExperiment().SetPeriod(0.05);
  host.ClickButton(CmRun);
  for (int i = 0; window.State() == RunState::Measuring; ++i) {
    if (i == kReported) {
      const int recorded = window.CurrentExperiment().Points().Count();
      if (::write(report, &recorded, sizeof recorded) != sizeof recorded) ::_exit(2);
      if (!recordOn) break;
    }
    clock.Advance(50);
    meter.Readings.push_back(10e6 + i);
    host.FireTimer(MainWindow::kAcquisitionTimer);
  }
  for (;;) ::pause();
}

TEST_F(JournalTest, AProgramKilledDuringItsRunIsRestored) {
  for (const bool recordOn : {false, true}) {
    SCOPED_TRACE(recordOn ? "killed while recording" : "killed between two readings");
    fs::remove_all(State());
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      RecordUntilKilled(system_, pipeEnds[1], recordOn);
    }
    ::close(pipeEnds[1]);
    int recorded = 0;
    const ssize_t got = ::read(pipeEnds[0], &recorded, sizeof recorded);
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof recorded));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(recorded, kReported);

    auto program = Start();
    program->host.AnswerMessage(Answer::Yes);
    program->Show();
    const Points& points = program->Current().Points();
    // Every point written before the kill is there: the system had them.
    if (recordOn) {
      EXPECT_GE(points.Count(), recorded);
    } else {
      EXPECT_EQ(points.Count(), recorded);
    }
    for (int i = 0; i < points.Count(); ++i) {
      EXPECT_EQ(points.At(i).Time, Real48(50.0 * (i + 1) / 1000.0)) << i;
      EXPECT_EQ(points.At(i).Frequency, Real48(10e6 + i)) << i;
    }
    ASSERT_FALSE(program->host.Messages().empty());
    EXPECT_EQ(program->host.Messages()[0].text,
              Question(std::to_string(points.Count()) + " points"));
    // Killed inside a write, the journal may end in part of a point, which is
    // said; killed between two readings, it ends whole.
    if (!recordOn) {
      EXPECT_EQ(program->host.Messages().size(), 1u);
    }
    EXPECT_TRUE(program->Current().IsModified());
  }
}

}  // namespace
}  // namespace tolvane::testing
