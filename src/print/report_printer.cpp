#include "print/report_printer.h"

#include <cassert>

namespace tolvane {

platform::PrinterNames SplitPrinterEntry(std::string_view entry) {
  std::string parts[3];
  for (std::string& part : parts) {
    const std::size_t comma = entry.find(',');
    part = std::string(entry.substr(0, comma));
    entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
  }
  return {parts[0], parts[1], parts[2]};
}

std::string_view JobErrorText(int status) {
  switch (status) {
    case platform::kJobGeneralError:
      return "General Printer Error";
    case platform::kJobUserAbort:
      return "Printing Terminated by User";
    case platform::kJobOutOfDisk:
      return "No disk space for spooling";
    case platform::kJobOutOfMemory:
      return "No memory space for spooling";
    default:
      return "Printing Halted";
  }
}

ReportPrinter::ReportPrinter(platform::WindowHost& host, platform::Printer& printer)
    : host_(host), printer_(printer), names_(SplitPrinterEntry(printer.DefaultPrinterEntry())) {}

ReportPrinter::ReportPrinter(platform::WindowHost& host, platform::Printer& printer,
                             std::string pdfPath)
    : host_(host), printer_(printer), pdfPath_(std::move(pdfPath)) {}

ReportPrinter::~ReportPrinter() {
  job_.reset();
  abortWindow_.reset();
}

bool ReportPrinter::StartDocument(std::string_view title) {
  status_ = 0;
  if (pdfPath_) {
    job_ = printer_.CreatePdfJob(*pdfPath_);
  } else if (!names_.device.empty()) {
    job_ = printer_.CreateJob(names_);
  }
  if (!job_) return false;
  abortDialog_ = std::make_unique<AbortDialog>(userAbort_);
  abortWindow_ = host_.OpenModelessDialog(*abortDialog_);
  job_->SetAbortProc([this] { return AbortProc(); });
  status_ = job_->StartDocument(title);
  return true;
}

platform::DeviceContext& ReportPrinter::Page() {
  assert(job_);
  return job_->Page();
}

// Lets the program's waiting events through while the job is busy: the
// window repaints, a running measurement goes on recording, and the abort
// box takes its clicks. The job stops once the user has cancelled.
bool ReportPrinter::AbortProc() {
  if (!userAbort_) host_.DispatchPendingEvents();
  return !userAbort_;
}

void ReportPrinter::ShowError() const {
  host_.ShowMessage({std::string(JobErrorText(status_)), "", platform::MessageButtons::Ok,
                     platform::MessageIcon::Stop});
}

void ReportPrinter::NewFrame() {
  if (!job_) return;
  if (status_ >= 0) status_ = job_->NewFrame();
  if (status_ < 0) ShowError();
}

void ReportPrinter::EndDocument() {
  if (!job_) return;
  bool failedNow = false;
  if (status_ >= 0) {
    status_ = job_->EndDocument();
    failedNow = status_ < 0;
  }
  job_.reset();
  abortWindow_.reset();
  abortDialog_.reset();
  // The spooler takes the page only when the document ends, so its refusal
  // shows here, after the abort box has gone.
  if (failedNow) ShowError();
}

}  // namespace tolvane
