#pragma once

#include <string>

#include "platform/choosers.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "print/report.h"
#include "print/report_printer.h"

// The Print command once its dialog has been answered: the report goes to
// the system's default printer, or, when there is no printer to print on,
// into a PDF file that the user names.
namespace tolvane {

// Runs one job: starts the document "DUZ - frequency", draws the report,
// ends the page and the document. False when the job could not start
// because there is no device context for it (no printer).
bool PrintOnJob(ReportPrinter& job, const ReportContent& content, platform::PrintRange range);

// Prints the report on the default printer. Without one, the save dialog
// asks for a PDF file (".pdf" is added to a name without it), the same page
// goes into it and a message says where; cancelling the dialog prints
// nothing.
void PrintReport(platform::WindowHost& host, platform::Printer& printer,
                 const ReportContent& content, platform::PrintRange range);

// The name of a PDF report as typed: with ".pdf" added unless it ends so.
std::string WithPdfExtension(std::string path);

}  // namespace tolvane
