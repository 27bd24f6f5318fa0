#pragma once

#include <string>

#include "platform/dialog.h"

namespace tolvane {

// The insert and delete dialogs of the Methods menu: one edit field whose text
// (at most 20 characters) is handed back when OK closes the dialog.
class MethodTextDialog : public platform::Dialog {
 public:
  MethodTextDialog(const platform::DialogTemplate& dialogTemplate, std::string& text);

  void SetupDialog(platform::DialogHost& host) override;
  bool Ok(platform::DialogHost& host) override;

 private:
  std::string& text_;
};

}  // namespace tolvane
