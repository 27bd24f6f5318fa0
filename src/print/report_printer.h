#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "print/abort_dialog.h"

namespace tolvane {

// The default printer entry "device,driver,port" cut at its commas; a
// missing part gives an empty name.
platform::PrinterNames SplitPrinterEntry(std::string_view entry);

// What the user is told for a negative job status.
std::string_view JobErrorText(int status);

// One print job of the Print command, from the start of its document to its
// end: it makes the printer's device context, shows the abort box while the
// page is produced, keeps the window's events flowing meanwhile, and reports
// a failed job in a message box. Once the status is negative no further step
// reaches the printer.
class ReportPrinter {
 public:
  // A job on the system's default printer, which is read now.
  ReportPrinter(platform::WindowHost& host, platform::Printer& printer);
  // A job that writes its page into the PDF file `pdfPath`.
  ReportPrinter(platform::WindowHost& host, platform::Printer& printer, std::string pdfPath);
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;
  // A job still open is dropped: nothing of it is printed.
  ~ReportPrinter();

  const platform::PrinterNames& Names() const { return names_; }

  // Makes the device context, shows the abort box, installs the abort
  // procedure and opens the document. False, with nothing shown, when no
  // device context can be made: there is no printer to print on. A document
  // that fails to open still gives true; its status tells.
  bool StartDocument(std::string_view title);
  // The page to draw on; only after StartDocument answered true.
  platform::DeviceContext& Page();
  // Ends the page; a negative status is shown to the user.
  void NewFrame();
  // Closes the document, releases the context and closes the abort box. A
  // document the spooler refuses at this step is reported too.
  void EndDocument();

  int Status() const { return status_; }
  bool UserAborted() const { return userAbort_; }

 private:
  bool AbortProc();
  void ShowError() const;

  platform::WindowHost& host_;
  platform::Printer& printer_;
  platform::PrinterNames names_;
  std::optional<std::string> pdfPath_;
  std::unique_ptr<platform::PrintJob> job_;
  int status_ = 0;
  bool userAbort_ = false;
  std::unique_ptr<AbortDialog> abortDialog_;
  std::unique_ptr<platform::ModelessDialog> abortWindow_;
};

}  // namespace tolvane
