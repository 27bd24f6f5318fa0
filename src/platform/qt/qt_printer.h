#pragma once

#include <memory>
#include <string>

#include "platform/printer.h"

namespace tolvane::platform::qt {

// The system's printers through Qt Print Support and the CUPS spooler.
//
// A job draws its page with a QPainter onto a QPrinter that writes PDF, laid
// out as the printer's default paper with its printable area, at 600 pixels
// per inch; lines and text stay vectors. The finished document goes to the
// printer's queue only when it ends, so that a job cancelled before then
// prints nothing at all, and the spooler's refusal is reported as the end's
// status. A PDF job writes the same page into a file, whole or not at all.
class QtPrinter final : public Printer {
 public:
  // The pixels per inch of a job's page.
  static constexpr int kResolution = 600;

  // "name,make and model,device URI" of the default queue: the make and model
  // stand for the driver and the URI for the port (commas in them are
  // replaced, so that the entry cuts into its three parts).
  std::string DefaultPrinterEntry() override;
  std::unique_ptr<PrintJob> CreateJob(const PrinterNames& names) override;
  std::unique_ptr<PrintJob> CreatePdfJob(const std::string& path) override;
};

}  // namespace tolvane::platform::qt
