#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device_context.h"

// Printing through the system's print spooler: the default printer, and print
// jobs that draw one page at a time through a device context. A job goes
// through the steps of the window system's document printing: start the
// document, draw, end the page (new frame), end the document.
namespace tolvane::platform {

// Job statuses as the steps of a job answer them: 0 or more means the job is
// sound, a negative value names what went wrong.
inline constexpr int kJobGeneralError = -1;  // the printer or the spooler failed
inline constexpr int kJobAppAbort = -2;      // the program's abort procedure stopped it
inline constexpr int kJobUserAbort = -3;     // the job was deleted in the print queue
inline constexpr int kJobOutOfDisk = -4;     // no disk space for spooling
inline constexpr int kJobOutOfMemory = -5;   // no memory for spooling

// Called now and then while a job is busy: true lets it go on, false cancels
// it. The procedure may handle the program's waiting events meanwhile.
using AbortProc = std::function<bool()>;

// One document on one printer (or in one file). Destroying a job that has not
// ended its document discards what it drew: nothing reaches the printer.
class PrintJob {
 public:
  virtual ~PrintJob() = default;

  // The page in printer pixels, origin at the top-left corner of the
  // printable area; the context's pixels per inch are the printer's. It
  // exists from the job's creation; what it draws before StartDocument, or
  // after a failed one, goes nowhere.
  virtual DeviceContext& Page() = 0;

  // Installs the abort procedure. The job calls it every so many drawing
  // operations on its page and while it hands the page to the spooler; once
  // it answers false the job is cancelled, nothing of it is printed, and the
  // next step answers kJobAppAbort.
  virtual void SetAbortProc(AbortProc proc) = 0;

  // Opens the document; `title` names it in the print queue.
  virtual int StartDocument(std::string_view title) = 0;
  // Ends the page that was drawn; the next drawing starts a new one.
  virtual int NewFrame() = 0;
  // Closes the document and sends it to the printer (or writes the file).
  virtual int EndDocument() = 0;
};

// The three names of a printer as the default printer entry gives them.
struct PrinterNames {
  std::string device;  // the printer's name
  std::string driver;  // its driver
  std::string port;    // where its output goes
  friend bool operator==(const PrinterNames&, const PrinterNames&) = default;
};

class Printer {
 public:
  virtual ~Printer() = default;

  // The system's default printer as one text "device,driver,port", at most
  // 79 characters; ",," when there is none.
  virtual std::string DefaultPrinterEntry() = 0;

  // A job on the printer named by `names.device` with its driver's default
  // settings; nothing when there is no such printer or it cannot take a page.
  virtual std::unique_ptr<PrintJob> CreateJob(const PrinterNames& names) = 0;

  // A job whose page goes into a PDF file at `path` (a page of the system's
  // usual paper size, printable to its edges). The file appears, whole, only
  // when the document ends soundly.
  virtual std::unique_ptr<PrintJob> CreatePdfJob(const std::string& path) = 0;
};

}  // namespace tolvane::platform
