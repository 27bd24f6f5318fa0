#include "print/print_job.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tolvane {

namespace {

bool EndsWithPdf(std::string_view path) {
  constexpr std::string_view kExtension = ".pdf";
  if (path.size() < kExtension.size()) return false;
  const std::string_view tail = path.substr(path.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// The name the save dialog starts with: the experiment's own name, or
// "report" for an untitled one.
std::string SuggestedPdfName(const ReportContent& content) {
  if (content.Untitled || content.FileTitle.empty()) return "report.pdf";
  return std::filesystem::path(content.FileTitle).filename().replace_extension(".pdf").string();
}

void OfferPdf(platform::WindowHost& host, platform::Printer& printer, const ReportContent& content,
              platform::PrintRange range) {
  platform::FileDialogSpec request;
  request.filters = {{"Report as PDF: there is no printer (*.pdf)", "*.pdf"}};
  request.initialName = SuggestedPdfName(content);
  request.initialFolder = std::string(content.Common.LastDirectory.View());
  request.defaultExtension = "pdf";
  request.confirmOverwrite = true;
  const platform::FileDialogResult answer = host.SaveFileDialog(request);
  if (!answer.accepted || answer.path.empty()) return;

  const std::string path = WithPdfExtension(answer.path);
  ReportPrinter job(host, printer, path);
  if (!PrintOnJob(job, content, range)) {
    host.ShowMessage({"The report could not be written to " + path + ".", "Tolvane",
                      platform::MessageButtons::Ok, platform::MessageIcon::Stop});
    return;
  }
  if (job.Status() >= 0) {
    host.ShowMessage({"There is no printer to print on. The report has been saved as " + path + ".",
                      "Tolvane", platform::MessageButtons::Ok, platform::MessageIcon::Information});
  }
}

}  // namespace

std::string WithPdfExtension(std::string path) {
  if (!EndsWithPdf(path)) path += ".pdf";
  return path;
}

bool PrintOnJob(ReportPrinter& job, const ReportContent& content, platform::PrintRange range) {
  if (!job.StartDocument(kReportDocumentName)) return false;
  DrawReport(job.Page(), content, range);
  job.NewFrame();
  job.EndDocument();
  return true;
}

void PrintReport(platform::WindowHost& host, platform::Printer& printer,
                 const ReportContent& content, platform::PrintRange range) {
  ReportPrinter job(host, printer);
  if (PrintOnJob(job, content, range)) return;
  OfferPdf(host, printer, content, range);
}

}  // namespace tolvane
