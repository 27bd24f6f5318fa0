#include "platform/qt/qt_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tolvane::platform::qt {
namespace {

namespace fs = std::filesystem;

class QtPrinterTest : public ::testing::Test {
 protected:
  QtPrinterTest() {
    folder_ = fs::temp_directory_path() /
              ("tolvane-print-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~QtPrinterTest() override { fs::remove_all(folder_); }

  static void DrawSomething(DeviceContext& page, int lines) {
    page.Rectangle({100, 100, 2000, 3000});
    page.SelectFont({72, 0, 0, 0, 0, false, false, false, 0, 0, 0, 0, 0, "DejaVu Serif"});
    page.DrawText({100, 100, 2000, 400}, "Tolvane", TextAlign::Centre);
    page.MoveTo(100, 1500);
    for (int i = 0; i < lines; ++i) page.LineTo(100 + i, 1500 + (i % 50));
  }
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int FilesInFolder() const {
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
  QtPrinter printer_;
};

TEST_F(QtPrinterTest, PdfJobWritesOnePageOfVectorsAndText) {
  const fs::path target = folder_ / "report.pdf";
  auto job = printer_.CreatePdfJob(target.string());
  ASSERT_TRUE(job);
  int calls = 0;
  job->SetAbortProc([&] { return ++calls > 0; });
  EXPECT_EQ(job->Page().PixelsPerInchX(), QtPrinter::kResolution);
  EXPECT_EQ(job->Page().PixelsPerInchY(), QtPrinter::kResolution);
  ASSERT_GE(job->StartDocument("DUZ - frequency"), 0);
  DrawSomething(job->Page(), 1000);
  EXPECT_GT(job->Page().TextExtent("Tolvane").width, 0);
  EXPECT_GE(job->NewFrame(), 0);
  EXPECT_FALSE(fs::exists(target));  // not before the document ends
  EXPECT_GE(job->EndDocument(), 0);
  job.reset();

  // The abort procedure was asked while drawing, not only at the steps.
  EXPECT_GT(calls, 2);
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(FilesInFolder(), 1);  // no temporary file left beside it
  const std::string pdf = Contents(target);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);  // text stays text
  EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);
  const std::size_t page = pdf.find("/Type /Page\n");
  EXPECT_NE(page, std::string::npos);
  EXPECT_EQ(page, pdf.rfind("/Type /Page\n"));  // one page
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IRGRP, 0u);  // readable as any file the user saves
}

TEST_F(QtPrinterTest, CancelledOrDroppedJobLeavesNoFile) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "dropped");
    const fs::path target = folder_ / "report.pdf";
    auto job = printer_.CreatePdfJob(target.string());
    ASSERT_TRUE(job);
    job->SetAbortProc([cancel] { return !cancel; });
    ASSERT_GE(job->StartDocument("DUZ - frequency"), 0);
    DrawSomething(job->Page(), 1000);
    if (cancel) {
      EXPECT_EQ(job->NewFrame(), kJobAppAbort);
      EXPECT_EQ(job->EndDocument(), kJobAppAbort);
    }
    job.reset();
    EXPECT_EQ(FilesInFolder(), 0);
  }
}

TEST_F(QtPrinterTest, NoJobWithoutSuchAPrinterOrAWritableFolder) {
  EXPECT_FALSE(printer_.CreateJob({"", "", ""}));
  EXPECT_FALSE(printer_.CreateJob({"no printer of this name", "", ""}));
  EXPECT_FALSE(printer_.CreatePdfJob((folder_ / "missing" / "report.pdf").string()));
}

TEST_F(QtPrinterTest, DefaultPrinterEntryHasThreeParts) {
  const std::string entry = printer_.DefaultPrinterEntry();
  EXPECT_EQ(std::count(entry.begin(), entry.end(), ','), 2) << entry;
  EXPECT_LE(entry.size(), 79u);
}

}  // namespace
}  // namespace tolvane::platform::qt
