#include "support/fake_printer.h"

#include <algorithm>

#include "support/forwarding_context.h"

namespace tolvane::testing {

namespace {

class FakeJob;

// The job's page: draws into the recording and lets the job call the abort
// procedure every so many drawing calls.
class FakePage final : public ForwardingContext {
 public:
  FakePage(std::shared_ptr<RecordingContext> target, FakeJob& job)
      : ForwardingContext(std::move(target)), job_(job) {}

 private:
  void Drawn() override;

  FakeJob& job_;
};

class FakeJob final : public platform::PrintJob {
 public:
  FakeJob(std::shared_ptr<FakePrinter::Job> record, const FakePrinter& printer)
      : record_(std::move(record)), printer_(printer), page_(record_->page, *this) {}
  ~FakeJob() override { record_->destroyed = true; }

  platform::DeviceContext& Page() override { return page_; }
  void SetAbortProc(platform::AbortProc proc) override { abortProc_ = std::move(proc); }

  int StartDocument(std::string_view title) override {
    record_->started = true;
    record_->title = std::string(title);
    return Answer(printer_.StartStatus);
  }
  int NewFrame() override {
    ++record_->newFrames;
    if (!GoOn()) return platform::kJobAppAbort;
    return Answer(printer_.NewFrameStatus);
  }
  int EndDocument() override {
    record_->ended = true;
    if (!GoOn()) return platform::kJobAppAbort;
    return Answer(printer_.EndStatus);
  }

  void Drawn() {
    if (++draws_ % std::max(1, printer_.AbortProcEvery) == 0) GoOn();
  }

 private:
  // Calls the abort procedure; false once the job is cancelled.
  bool GoOn() {
    if (record_->cancelled) return false;
    if (abortProc_) {
      ++record_->abortProcCalls;
      if (!abortProc_()) record_->cancelled = true;
    }
    return !record_->cancelled;
  }
  int Answer(int status) const { return record_->cancelled ? platform::kJobAppAbort : status; }

  std::shared_ptr<FakePrinter::Job> record_;
  const FakePrinter& printer_;
  FakePage page_;
  platform::AbortProc abortProc_;
  int draws_ = 0;
};

void FakePage::Drawn() { job_.Drawn(); }

}  // namespace

std::unique_ptr<platform::PrintJob> FakePrinter::MakeJob(std::shared_ptr<Job> record) {
  record->page = std::make_shared<RecordingContext>(PageSize);
  record->page->PixelsPerInch = PixelsPerInch;
  record->page->CharWidth = CharWidth;
  record->page->LineHeight = LineHeight;
  jobs_.push_back(record);
  return std::make_unique<FakeJob>(std::move(record), *this);
}

std::unique_ptr<platform::PrintJob> FakePrinter::CreateJob(const platform::PrinterNames& names) {
  const bool known = Devices.empty()
                         ? !names.device.empty()
                         : std::find(Devices.begin(), Devices.end(), names.device) != Devices.end();
  if (!known) return nullptr;
  auto record = std::make_shared<Job>();
  record->names = names;
  return MakeJob(std::move(record));
}

std::unique_ptr<platform::PrintJob> FakePrinter::CreatePdfJob(const std::string& path) {
  if (!PdfWorks) return nullptr;
  auto record = std::make_shared<Job>();
  record->pdfPath = path;
  return MakeJob(std::move(record));
}

}  // namespace tolvane::testing
