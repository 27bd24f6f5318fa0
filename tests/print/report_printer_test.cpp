#include "print/report_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/abort_dialog.h"
#include "support/fake_printer.h"
#include "support/headless_host.h"

namespace tolvane {
namespace {

using platform::MessageBoxSpec;
using platform::PrinterNames;
using testing::FakePrinter;
using testing::HeadlessDialogHost;
using testing::HeadlessHost;

TEST(PrinterEntry, IsCutAtItsCommas) {
  struct Case {
    const char* entry;
    PrinterNames names;
  } cases[] = {
      {"Office laser,LASER,LPT1:", {"Office laser", "LASER", "LPT1:"}},
      {"Office laser", {"Office laser", "", ""}},  // no commas: the device alone
      {"Office laser,LASER", {"Office laser", "LASER", ""}},
      {",,", {"", "", ""}},  // no default printer
      {"", {"", "", ""}},
      {"Office laser,,LPT1:", {"Office laser", "", "LPT1:"}},
      {"a,b,c,d", {"a", "b", "c"}},  // a fourth part is left over
  };
  for (const Case& c : cases) EXPECT_EQ(SplitPrinterEntry(c.entry), c.names) << c.entry;
}

TEST(JobStatus, ErrorTexts) {
  struct Case {
    int status;
    const char* text;
  } cases[] = {
      {-1, "General Printer Error"},
      {-3, "Printing Terminated by User"},
      {-4, "No disk space for spooling"},
      {-5, "No memory space for spooling"},
      {-2, "Printing Halted"},  // the program's own abort
      {-6, "Printing Halted"},
      {-100, "Printing Halted"},
  };
  for (const Case& c : cases) EXPECT_EQ(JobErrorText(c.status), c.text) << c.status;
}

TEST(AbortDialog, AnyCommandSetsTheFlagAndKeepsTheBoxOpen) {
  bool userAbort = true;
  AbortDialog dialog(userAbort);
  HeadlessDialogHost host(dialog);
  host.Setup();
  EXPECT_FALSE(userAbort);  // cleared by the set-up
  EXPECT_EQ(host.Caption(), "Report printing");
  EXPECT_EQ(host.ControlText(101), "Printing in progress...");
  EXPECT_EQ(host.ControlText(102), "&Cancel");
  EXPECT_EQ(host.Focus(), 102);

  host.Click(102);
  EXPECT_TRUE(userAbort);
  EXPECT_TRUE(host.IsOpen());  // the job closes it

  // Enter and Esc too.
  for (bool enter : {true, false}) {
    userAbort = false;
    EXPECT_FALSE(enter ? dialog.Ok(host) : dialog.Cancel(host));
    EXPECT_TRUE(userAbort);
  }
}

class ReportPrinterTest : public ::testing::Test {
 protected:
  // Starts a job, draws `lines` lines on its page, ends the page and the
  // document.
  void PrintLines(ReportPrinter& job, int lines) {
    ASSERT_TRUE(job.StartDocument("DUZ - frequency"));
    for (int i = 0; i < lines; ++i) {
      job.Page().MoveTo(0, i);
      job.Page().LineTo(100, i);
    }
    job.NewFrame();
    job.EndDocument();
  }
  static MessageBoxSpec StopBox(const char* text) {
    return {text, "", platform::MessageButtons::Ok, platform::MessageIcon::Stop};
  }
  static void ExpectMessages(const std::vector<MessageBoxSpec>& shown,
                             const std::vector<MessageBoxSpec>& expected) {
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, expected[i].text);
      EXPECT_EQ(shown[i].caption, expected[i].caption);
      EXPECT_EQ(shown[i].buttons, expected[i].buttons);
      EXPECT_EQ(shown[i].icon, expected[i].icon);
    }
  }

  HeadlessHost host;
  FakePrinter printer;
};

TEST_F(ReportPrinterTest, SoundJobOnTheDefaultPrinterWithTheAbortBoxMeanwhile) {
  printer.AbortProcEvery = 1;
  ReportPrinter job(host, printer);
  EXPECT_EQ(job.Names(), (PrinterNames{"Office laser", "LASER", "LPT1:"}));
  EXPECT_EQ(printer.JobCount(), 0);  // nothing before the document starts

  ASSERT_TRUE(job.StartDocument("DUZ - frequency"));
  ASSERT_EQ(printer.JobCount(), 1);
  const auto record = printer.Jobs()[0];
  EXPECT_EQ(record->names.device, "Office laser");
  EXPECT_EQ(record->title, "DUZ - frequency");
  ASSERT_EQ(host.ModelessDialogs().size(), 1u);
  EXPECT_EQ(host.ModelessDialogs()[0]->Behaviour().Template().name, "PIABORT");

  // The window's events flow while the page is drawn: the abort procedure
  // dispatches them at every drawing call here.
  int ticks = 0;
  host.OnDispatch([&] { ++ticks; });
  for (int i = 0; i < 5; ++i) {
    job.Page().MoveTo(0, i);
    job.Page().LineTo(100, i);
  }
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(record->page->CallsOf(testing::Op::LineTo).size(), 5u);

  job.NewFrame();
  job.EndDocument();
  EXPECT_GE(job.Status(), 0);
  EXPECT_EQ(record->newFrames, 1);
  EXPECT_TRUE(record->ended);
  EXPECT_TRUE(record->destroyed);  // the context is released
  EXPECT_TRUE(host.ModelessDialogs().empty());
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(ReportPrinterTest, FailedStepsShowTheirTextAndSendNothingMore) {
  struct Case {
    const char* name;
    int start, newFrame, end;
    int newFramesSent;
    bool endSent;
    const char* text;
  } cases[] = {
      // The page is still drawn into the context; no further step is sent.
      {"start", -1, 1, 1, 0, false, "General Printer Error"},
      {"new frame", 1, -4, 1, 1, false, "No disk space for spooling"},
      {"end", 1, 1, -5, 1, true, "No memory space for spooling"},
      {"queue", 1, -3, 1, 1, false, "Printing Terminated by User"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessHost host;
    FakePrinter printer;
    printer.StartStatus = c.start;
    printer.NewFrameStatus = c.newFrame;
    printer.EndStatus = c.end;
    ReportPrinter job(host, printer);
    PrintLines(job, 3);
    const auto record = printer.Jobs().at(0);
    EXPECT_EQ(record->page->CallsOf(testing::Op::LineTo).size(), 3u);
    EXPECT_EQ(record->newFrames, c.newFramesSent);
    EXPECT_EQ(record->ended, c.endSent);
    EXPECT_LT(job.Status(), 0);
    ExpectMessages(host.Messages(), {StopBox(c.text)});  // once
    EXPECT_TRUE(record->destroyed);
    EXPECT_TRUE(host.ModelessDialogs().empty());
  }
}

TEST_F(ReportPrinterTest, CancelInTheAbortBoxHaltsTheJob) {
  printer.AbortProcEvery = 10;
  int dispatches = 0;
  host.OnDispatch([&] {
    ++dispatches;
    host.ModelessDialogs().back()->Click(102);  // the user presses Cancel
  });
  ReportPrinter job(host, printer);
  PrintLines(job, 100);

  const auto record = printer.Jobs().at(0);
  EXPECT_TRUE(job.UserAborted());
  EXPECT_TRUE(record->cancelled);
  EXPECT_EQ(dispatches, 1);  // none once the user has cancelled
  EXPECT_EQ(job.Status(), platform::kJobAppAbort);
  EXPECT_FALSE(record->ended);  // the document is never ended: nothing is printed
  EXPECT_TRUE(record->destroyed);
  ExpectMessages(host.Messages(), {StopBox("Printing Halted")});
  EXPECT_TRUE(host.ModelessDialogs().empty());
}

TEST_F(ReportPrinterTest, NoPrinterStartsNothing) {
  struct Case {
    const char* entry;
    std::vector<std::string> devices;
  } cases[] = {
      {",,", {}},                                    // no default printer
      {"Old plotter,PLOT,COM1:", {"Office laser"}},  // one that cannot take a page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    HeadlessHost host;
    FakePrinter printer;
    printer.Entry = c.entry;
    printer.Devices = c.devices;
    ReportPrinter job(host, printer);
    EXPECT_FALSE(job.StartDocument("DUZ - frequency"));
    job.NewFrame();
    job.EndDocument();
    EXPECT_EQ(printer.JobCount(), 0);
    EXPECT_TRUE(host.DialogsRun().empty());
    EXPECT_TRUE(host.Messages().empty());
  }
}

TEST_F(ReportPrinterTest, JobDroppedBeforeItsEndPrintsNothing) {
  {
    ReportPrinter job(host, printer);
    ASSERT_TRUE(job.StartDocument("DUZ - frequency"));
    job.Page().LineTo(10, 10);
  }
  const auto record = printer.Jobs().at(0);
  EXPECT_FALSE(record->ended);
  EXPECT_TRUE(record->destroyed);
  EXPECT_TRUE(host.ModelessDialogs().empty());
}

}  // namespace
}  // namespace tolvane
