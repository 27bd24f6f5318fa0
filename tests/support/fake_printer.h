#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "support/recording_context.h"

namespace tolvane::testing {

// A printer for tests: its jobs record their page into a RecordingContext at
// 300 pixels per inch, answer each step with a scripted status, and call the
// abort procedure as a real spooler does: every so many drawing calls and at
// each step after the start.
class FakePrinter final : public platform::Printer {
 public:
  // What became of one job; it outlives the job.
  struct Job {
    platform::PrinterNames names;
    std::optional<std::string> pdfPath;  // set for a PDF job
    std::string title;                   // as the document was started
    std::shared_ptr<RecordingContext> page;
    bool started = false;
    int newFrames = 0;
    bool ended = false;      // EndDocument reached the job
    bool cancelled = false;  // the abort procedure answered false
    bool destroyed = false;  // the job was released
    int abortProcCalls = 0;
  };

  // The system's default printer entry.
  std::string Entry = "Office laser,LASER,LPT1:";
  // Devices that can take a page; any other name makes no job. Empty: any
  // non-empty name.
  std::vector<std::string> Devices;
  bool PdfWorks = true;
  // What each step answers while the job is sound.
  int StartStatus = 1;
  int NewFrameStatus = 1;
  int EndStatus = 1;
  // Drawing calls between two calls of the abort procedure.
  int AbortProcEvery = 500;
  // The page: an A4 sheet at 300 pixels per inch.
  platform::Size PageSize{2480, 3508};
  int PixelsPerInch = 300;
  // Text on the page: every character this wide, every line this high.
  int CharWidth = 15;
  int LineHeight = 40;

  std::string DefaultPrinterEntry() override { return Entry; }
  std::unique_ptr<platform::PrintJob> CreateJob(const platform::PrinterNames& names) override;
  std::unique_ptr<platform::PrintJob> CreatePdfJob(const std::string& path) override;

  // Every job made, oldest first.
  const std::vector<std::shared_ptr<Job>>& Jobs() const { return jobs_; }
  int JobCount() const { return static_cast<int>(jobs_.size()); }

 private:
  std::unique_ptr<platform::PrintJob> MakeJob(std::shared_ptr<Job> record);

  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace tolvane::testing
