#pragma once

#include "platform/dialog.h"

namespace tolvane {

// The modeless box shown while a report is printed. Its set-up clears the
// user-abort flag; any command that reaches it (its Cancel button, Enter or
// Esc) sets the flag, which the print job's abort procedure reads. The box
// stays open until the job closes it.
class AbortDialog : public platform::Dialog {
 public:
  explicit AbortDialog(bool& userAbort);

  void SetupDialog(platform::DialogHost& host) override;
  bool Ok(platform::DialogHost& host) override;
  bool Cancel(platform::DialogHost& host) override;
  void Command(platform::DialogHost& host, int id) override;

 private:
  bool& userAbort_;
};

}  // namespace tolvane
