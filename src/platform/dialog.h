#pragma once

#include <string>
#include <string_view>

#include "platform/ui_types.h"

namespace tolvane::platform {

// What a running modal dialog offers to its behaviour: its controls by id,
// its caption, its timers and message boxes owned by it.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetControlText(int id, std::string_view text) = 0;
  virtual std::string ControlText(int id) const = 0;
  virtual void AddListItem(int id, std::string_view text) = 0;
  virtual void SelectListItem(int id, int index) = 0;
  virtual int SelectedListItem(int id) const = 0;  // -1 when none
  virtual void SetTimer(int id, unsigned milliseconds) = 0;
  virtual void KillTimer(int id) = 0;
  virtual Answer ShowMessage(const MessageBoxSpec& box) = 0;
};

// The behaviour of a modal dialog built from a template. The host creates the
// controls, calls SetupDialog, and on OK asks Ok whether the dialog may close.
class Dialog {
 public:
  explicit Dialog(DialogTemplate dialogTemplate) : template_(std::move(dialogTemplate)) {}
  virtual ~Dialog() = default;

  const DialogTemplate& Template() const { return template_; }

  virtual void SetupDialog(DialogHost&) {}
  // OK was pressed: true closes the dialog with Ok, false keeps it open.
  virtual bool Ok(DialogHost&) { return true; }
  virtual void Timer(DialogHost&, int /*id*/) {}

 private:
  DialogTemplate template_;
};

}  // namespace tolvane::platform
