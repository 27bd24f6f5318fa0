#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/choosers.h"
#include "platform/device_context.h"
#include "platform/ui_types.h"

namespace tolvane::platform {

// The ids of the two buttons every dialog may have.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// What a running dialog offers to its behaviour: its controls by id, its
// caption, its timers, drawing into it, and the standard choosers owned by it.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual void SetControlText(int id, std::string_view text) = 0;
  virtual std::string ControlText(int id) const = 0;
  virtual void AddListItem(int id, std::string_view text) = 0;
  virtual void SelectListItem(int id, int index) = 0;
  virtual int SelectedListItem(int id) const = 0;  // -1 when none

  // Radio buttons and check boxes. CheckRadioButton checks `id` and clears
  // every other one of the ids first to last; an id outside them clears all.
  virtual void CheckRadioButton(int first, int last, int id) = 0;
  virtual void CheckControl(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;

  virtual void EnableControl(int id, bool enabled) = 0;
  virtual bool IsControlEnabled(int id) const = 0;
  virtual void SetFocus(int id) = 0;

  // Closes the dialog with `answer` once the handler that asks returns.
  virtual void EndDialog(Answer answer) = 0;

  // The dialog's timers; they tick while the dialog runs and stop with it.
  virtual void SetTimer(int id, unsigned milliseconds) = 0;
  virtual void KillTimer(int id) = 0;

  // A context on the dialog's client area (dialog pixels, origin at its
  // top-left corner). What it draws stays until drawn over or the dialog
  // closes; the controls stay on top of it.
  virtual std::unique_ptr<DeviceContext> GetDC() = 0;

  // The standard dialogs, owned by this dialog.
  virtual Choosers& StandardDialogs() = 0;
  Answer ShowMessage(const MessageBoxSpec& box) { return StandardDialogs().ShowMessage(box); }
};

// The behaviour of a dialog built from a template. The host creates the
// controls, calls SetupDialog, sends every button, radio button and check box
// click but Cancel to Command, and asks Ok whether the dialog may close.
class Dialog {
 public:
  explicit Dialog(DialogTemplate dialogTemplate) : template_(std::move(dialogTemplate)) {}
  virtual ~Dialog() = default;

  const DialogTemplate& Template() const { return template_; }

  virtual void SetupDialog(DialogHost&) {}
  // OK was pressed (button 1 or Enter): true closes the dialog with Ok,
  // false keeps it open.
  virtual bool Ok(DialogHost&) { return true; }
  // Cancel was pressed (button 2 or Esc): true closes the dialog with Cancel.
  virtual bool Cancel(DialogHost&) { return true; }
  // Any other button, radio button or check box was clicked.
  virtual void Command(DialogHost&, int /*id*/) {}
  virtual void Timer(DialogHost&, int /*id*/) {}

 private:
  DialogTemplate template_;
};

// A dialog that stays open beside its owner while the program goes on (the
// abort box of a print job). It closes when this handle is destroyed.
class ModelessDialog {
 public:
  virtual ~ModelessDialog() = default;
  virtual DialogHost& Host() = 0;
};

}  // namespace tolvane::platform
