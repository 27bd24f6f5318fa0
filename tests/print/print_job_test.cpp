#include "print/print_job.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_printer.h"
#include "support/headless_host.h"

namespace tolvane {
namespace {

using platform::PrintRange;
using testing::FakePrinter;
using testing::HeadlessHost;
using testing::Op;

// The default experiment with three points.
ReportContent Content(Experiment experiment = {}) {
  for (const MeasurementPoint& p :
       {MeasurementPoint(0.0, 0.0), MeasurementPoint(10.0, 1e6), MeasurementPoint(20.0, 3e6)}) {
    EXPECT_TRUE(experiment.Record(p));
  }
  CommonSettings common = DefaultCommonSettings();
  common.LastDirectory.Assign("/data/runs");
  return ReportContentOf(experiment, common);
}

platform::FileDialogResult Chosen(std::string path) {
  platform::FileDialogResult r;
  r.accepted = true;
  r.path = std::move(path);
  return r;
}

class PrintJobTest : public ::testing::Test {
 protected:
  HeadlessHost host;
  FakePrinter printer;
  ReportContent content = Content();
};

TEST_F(PrintJobTest, ReportGoesToTheDefaultPrinterAsOnePage) {
  for (PrintRange range : {PrintRange::All, PrintRange::Selection}) {
    PrintReport(host, printer, content, range);
  }
  ASSERT_EQ(printer.JobCount(), 2);
  const auto all = printer.Jobs()[0];
  EXPECT_EQ(all->names.device, "Office laser");
  EXPECT_EQ(all->title, "DUZ - frequency");
  EXPECT_EQ(all->newFrames, 1);
  EXPECT_TRUE(all->ended);
  EXPECT_EQ(all->page->CallsOf(Op::Rectangle).size(), 1u);
  EXPECT_FALSE(all->page->CallsOf(Op::DrawText).empty());

  const auto selection = printer.Jobs()[1];
  EXPECT_TRUE(selection->page->CallsOf(Op::Rectangle).empty());
  EXPECT_TRUE(selection->page->CallsOf(Op::DrawText).empty());
  EXPECT_EQ(selection->page->CallsOf(Op::LineTo).size(), 2u);  // the curve alone
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_TRUE(host.FileDialogs().empty());
}

TEST_F(PrintJobTest, WithoutAPrinterTheReportIsOfferedAsAPdfFile) {
  struct Case {
    const char* name;
    const char* entry;
    std::vector<std::string> devices;
  } cases[] = {
      {"no default printer", ",,", {}},
      {"a printer that takes no page", "Old plotter,PLOT,COM1:", {"Office laser"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessHost host;
    FakePrinter printer;
    printer.Entry = c.entry;
    printer.Devices = c.devices;
    host.AnswerFileDialog(Chosen("/data/runs/cooling"));
    PrintReport(host, printer, content, PrintRange::All);

    ASSERT_EQ(host.FileDialogs().size(), 1u);
    const platform::FileDialogSpec& asked = host.FileDialogs()[0];
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].pattern, "*.pdf");
    EXPECT_EQ(asked.defaultExtension, "pdf");
    EXPECT_EQ(asked.initialName, "report.pdf");  // untitled
    EXPECT_EQ(asked.initialFolder, "/data/runs");
    EXPECT_TRUE(asked.confirmOverwrite);

    // The same page goes into the file, ".pdf" added to the name.
    ASSERT_EQ(printer.JobCount(), 1);
    const auto pdf = printer.Jobs()[0];
    EXPECT_EQ(pdf->pdfPath, "/data/runs/cooling.pdf");
    EXPECT_EQ(pdf->title, "DUZ - frequency");
    EXPECT_TRUE(pdf->ended);
    testing::RecordingContext page(printer.PageSize);
    page.PixelsPerInch = printer.PixelsPerInch;
    page.CharWidth = printer.CharWidth;
    page.LineHeight = printer.LineHeight;
    DrawReport(page, content, PrintRange::All);
    EXPECT_EQ(pdf->page->Strings(), page.Strings());

    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_NE(host.Messages()[0].text.find("/data/runs/cooling.pdf"), std::string::npos);
    EXPECT_EQ(host.Messages()[0].icon, platform::MessageIcon::Information);
    EXPECT_TRUE(host.ScriptUsed());
  }
}

TEST_F(PrintJobTest, PdfIsNamedAfterTheExperimentFile) {
  printer.Entry = ",,";
  Experiment bound;
  bound.MarkSaved("/data/runs/RUN1.TVD");
  content = Content(bound);
  host.AnswerFileDialog(Chosen("/data/runs/RUN1.pdf"));
  PrintReport(host, printer, content, PrintRange::Selection);
  EXPECT_EQ(host.FileDialogs().at(0).initialName, "RUN1.pdf");
  ASSERT_EQ(printer.JobCount(), 1);
  EXPECT_EQ(printer.Jobs()[0]->pdfPath, "/data/runs/RUN1.pdf");
  EXPECT_TRUE(printer.Jobs()[0]->page->CallsOf(Op::Rectangle).empty());  // still the curve alone
}

TEST_F(PrintJobTest, CancellingTheSaveDialogPrintsNothing) {
  printer.Entry = ",,";
  host.AnswerFileDialog({});  // Cancel
  PrintReport(host, printer, content, PrintRange::All);
  EXPECT_EQ(printer.JobCount(), 0);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_TRUE(host.DialogsRun().empty());
}

TEST_F(PrintJobTest, FailedOrCancelledPdfSaysNothingOfASavedFile) {
  // Cancel in the abort box while the PDF is drawn.
  printer.Entry = ",,";
  printer.AbortProcEvery = 1;
  host.OnDispatch([&] { host.ModelessDialogs().back()->Click(102); });
  host.AnswerFileDialog(Chosen("/data/runs/a.pdf"));
  PrintReport(host, printer, content, PrintRange::All);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].text, "Printing Halted");
  EXPECT_FALSE(printer.Jobs().at(0)->ended);

  // A file that cannot be made.
  HeadlessHost other;
  FakePrinter broken;
  broken.Entry = ",,";
  broken.PdfWorks = false;
  other.AnswerFileDialog(Chosen("/read-only/a.pdf"));
  PrintReport(other, broken, content, PrintRange::All);
  ASSERT_EQ(other.Messages().size(), 1u);
  EXPECT_EQ(other.Messages()[0].text, "The report could not be written to /read-only/a.pdf.");
  EXPECT_EQ(other.Messages()[0].icon, platform::MessageIcon::Stop);
}

TEST(PdfName, GetsItsExtensionWhenTypedWithoutIt) {
  EXPECT_EQ(WithPdfExtension("/a/report"), "/a/report.pdf");
  EXPECT_EQ(WithPdfExtension("/a/report.pdf"), "/a/report.pdf");
  EXPECT_EQ(WithPdfExtension("/a/REPORT.PDF"), "/a/REPORT.PDF");
  EXPECT_EQ(WithPdfExtension("/a/run1.tvd"), "/a/run1.tvd.pdf");
}

}  // namespace
}  // namespace tolvane
