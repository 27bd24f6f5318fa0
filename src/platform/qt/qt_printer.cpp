#include "platform/qt/qt_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "platform/qt/qt_painter_context.h"
#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// The abort procedure is called once per this many drawing operations.
constexpr int kDrawsPerAbortCheck = 256;

// The spooler's library, opened when a printer is first asked about rather
// than linked: it brings a dozen libraries of its own that the program's
// start would otherwise wait for. Without it no page reaches a queue.
struct CupsLibrary {
  decltype(&cupsAddOption) AddOption = nullptr;
  decltype(&cupsPrintFile2) PrintFile2 = nullptr;
  decltype(&cupsFreeOptions) FreeOptions = nullptr;
  decltype(&cupsLastError) LastError = nullptr;
  decltype(&cupsGetNamedDest) GetNamedDest = nullptr;
  decltype(&cupsGetOption) GetOption = nullptr;
  decltype(&cupsFreeDests) FreeDests = nullptr;

  static const CupsLibrary* Get() {
    static const CupsLibrary* const library = Open();
    return library;
  }

 private:
  static const CupsLibrary* Open() {
    void* handle = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static CupsLibrary library;
    const auto find = [handle](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
      return function != nullptr;
    };
    const bool complete =
        find(library.AddOption, "cupsAddOption") && find(library.PrintFile2, "cupsPrintFile2") &&
        find(library.FreeOptions, "cupsFreeOptions") && find(library.LastError, "cupsLastError") &&
        find(library.GetNamedDest, "cupsGetNamedDest") &&
        find(library.GetOption, "cupsGetOption") && find(library.FreeDests, "cupsFreeDests");
    return complete ? &library : nullptr;
  }
};

// The default printer entry is read into 80 characters.
constexpr std::size_t kEntryLength = 79;

QPageLayout PaperOfTheLocale() {
  const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
  return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

class QtPrintJob final : public PrintJob {
 public:
  // `spool` is the open temporary file the page is written to; the queue
  // names the printer it goes to, or the target names the file it becomes.
  QtPrintJob(const QPageLayout& layout, std::unique_ptr<QTemporaryFile> spool, QString queue,
             QString target)
      : spool_(std::move(spool)),
        queue_(std::move(queue)),
        target_(std::move(target)),
        printer_(QPrinter::HighResolution),
        page_(painter_, printer_) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(QtPrinter::kResolution);
    printer_.setPageLayout(layout);
    printer_.setFullPage(false);
    printer_.setCreator(QStringLiteral("Tolvane"));
    printer_.setOutputFileName(spool_->fileName());
    page_.SetGate([this] { return Drawing(); });
  }

  ~QtPrintJob() override {
    // Not ended: what was drawn is dropped with the temporary file.
    page_.SetGate({});
    if (painter_.isActive()) painter_.end();
  }

  DeviceContext& Page() override { return page_; }
  void SetAbortProc(AbortProc proc) override { abortProc_ = std::move(proc); }

  int StartDocument(std::string_view title) override {
    title_ = ToQString(title);
    printer_.setDocName(title_);
    if (!painter_.begin(&printer_)) {
      failed_ = true;
      return errno == ENOSPC ? kJobOutOfDisk : kJobGeneralError;
    }
    return 1;
  }

  int NewFrame() override {
    if (!GoOn()) return kJobAppAbort;
    if (failed_ || !painter_.isActive()) return kJobGeneralError;
    page_.Flush();
    pageEnded_ = true;
    return 1;
  }

  int EndDocument() override {
    if (!GoOn()) return kJobAppAbort;
    if (failed_ || !painter_.isActive()) return kJobGeneralError;
    page_.Flush();
    page_.SetGate({});
    errno = 0;
    const bool written = painter_.end() && printer_.printerState() != QPrinter::Error;
    const int writeError = errno;
    if (!written || QFileInfo(spool_->fileName()).size() == 0) {
      return writeError == ENOSPC ? kJobOutOfDisk : kJobGeneralError;
    }
    return queue_.isEmpty() ? KeepFile() : Spool();
  }

 private:
  // The gate of every drawing operation: starts the next page after a new
  // frame, and calls the abort procedure now and then.
  bool Drawing() {
    if (cancelled_ || failed_) return false;
    if (++draws_ % kDrawsPerAbortCheck == 0 && !GoOn()) return false;
    if (pageEnded_ && painter_.isActive()) {
      pageEnded_ = false;
      printer_.newPage();
    }
    return true;
  }

  bool GoOn() {
    if (!cancelled_ && abortProc_ && !abortProc_()) cancelled_ = true;
    return !cancelled_;
  }

  // Hands the document to the printer's queue.
  int Spool() {
    const QByteArray queue = queue_.toLocal8Bit();
    const QByteArray file = spool_->fileName().toLocal8Bit();
    const QByteArray title = title_.toLocal8Bit();
    const QByteArray media = printer_.pageLayout().pageSize().key().toLocal8Bit();
    const CupsLibrary* cups = CupsLibrary::Get();
    if (cups == nullptr) return kJobGeneralError;
    cups_option_t* options = nullptr;
    const int count = cups->AddOption("media", media.constData(), 0, &options);
    const int id = cups->PrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), file.constData(),
                                    title.constData(), count, options);
    cups->FreeOptions(count, options);
    if (id > 0) return 1;
    switch (cups->LastError()) {
      case IPP_STATUS_ERROR_JOB_CANCELED:  // taken out of the queue by the user
        return kJobUserAbort;
      default:
        return kJobGeneralError;
    }
  }

  // Puts the finished file in the place of the target, replacing an old one.
  int KeepFile() {
    const QByteArray from = QFile::encodeName(spool_->fileName());
    const QByteArray to = QFile::encodeName(target_);
    if (std::rename(from.constData(), to.constData()) != 0) {
      return errno == ENOSPC ? kJobOutOfDisk : kJobGeneralError;
    }
    spool_->setAutoRemove(false);
    // The temporary file was private to its owner; the report is not.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(to.constData(), 0666 & ~mask);
    return 1;
  }

  std::unique_ptr<QTemporaryFile> spool_;
  QString queue_;
  QString target_;
  QString title_;
  QPrinter printer_;
  QPainter painter_;
  QtPainterContext page_;
  AbortProc abortProc_;
  int draws_ = 0;
  bool cancelled_ = false;
  bool failed_ = false;
  bool pageEnded_ = false;
};

// Opens a temporary file named after `pattern` (its XXXXXX replaced).
std::unique_ptr<QTemporaryFile> OpenSpool(const QString& pattern) {
  auto file = std::make_unique<QTemporaryFile>(pattern);
  if (!file->open()) return nullptr;
  file->close();  // the printer writes it by name
  return file;
}

// Commas would cut the entry in the wrong places.
QString WithoutCommas(QString text, const QString& replacement) {
  return text.replace(QLatin1Char(','), replacement);
}

}  // namespace

std::string QtPrinter::DefaultPrinterEntry() {
  const QString name = QPrinterInfo::defaultPrinterName();
  if (name.isEmpty()) return ",,";
  const QPrinterInfo info = QPrinterInfo::printerInfo(name);
  QString port;
  const QByteArray queue = name.toLocal8Bit();
  const CupsLibrary* cups = CupsLibrary::Get();
  if (cups_dest_t* dest = cups != nullptr
                              ? cups->GetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr)
                              : nullptr) {
    port = QString::fromLocal8Bit(cups->GetOption("device-uri", dest->num_options, dest->options));
    cups->FreeDests(1, dest);
  }
  std::string entry = FromQString(name + QLatin1Char(',') +
                                  WithoutCommas(info.makeAndModel(), QStringLiteral(" ")) +
                                  QLatin1Char(',') + WithoutCommas(port, QStringLiteral("%2C")));
  if (entry.size() > kEntryLength) entry.resize(kEntryLength);
  return entry;
}

std::unique_ptr<PrintJob> QtPrinter::CreateJob(const PrinterNames& names) {
  if (names.device.empty()) return nullptr;
  const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(names.device));
  if (info.isNull()) return nullptr;
  // The printer's own paper and printable area, as its driver sets them.
  const QPrinter device(info, QPrinter::HighResolution);
  if (!device.isValid()) return nullptr;
  auto spool = OpenSpool(QDir::tempPath() + QStringLiteral("/tolvane-XXXXXX.pdf"));
  if (!spool) return nullptr;
  return std::make_unique<QtPrintJob>(device.pageLayout(), std::move(spool), info.printerName(),
                                      QString());
}

std::unique_ptr<PrintJob> QtPrinter::CreatePdfJob(const std::string& path) {
  const QFileInfo target(ToQString(path));
  // Written beside the target, so that putting it in place is a rename.
  auto spool = OpenSpool(target.absolutePath() + QStringLiteral("/.tolvane-XXXXXX.pdf"));
  if (!spool) return nullptr;
  return std::make_unique<QtPrintJob>(PaperOfTheLocale(), std::move(spool), QString(),
                                      target.absoluteFilePath());
}

}  // namespace tolvane::platform::qt
