// The Methods menu: choosing, inserting and deleting stored methods.
#include "app/main_window.h"
#include "methods/method_table.h"
#include "resources/main_resources.h"
#include "resources/method_dialogs.h"

namespace tolvane {

namespace {

// A dialog with one edit field whose text is kept when OK closes it.
class TextEntryDialog : public platform::Dialog {
 public:
  using Dialog::Dialog;
  void SetupDialog(platform::DialogHost& host) override {
    host.SetControlText(resources::kMethodEditId, "");
  }
  bool Ok(platform::DialogHost& host) override {
    QuantityText buffer;  // at most 20 characters, as the field holds
    buffer.Assign(host.ControlText(resources::kMethodEditId));
    text_ = buffer.Str();
    return true;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

void MainWindow::RefreshMethods() {
  const int last = configuration_.LastMethodIndex;
  for (int slot = 0; slot <= last; ++slot) {
    Host().ModifyMenuItem(MethodCommand(slot), MethodItemText(configuration_, slot));
    Host().CheckMenuItem(MethodCommand(slot), false);
  }
  Host().CheckMenuItem(MethodCommand(configuration_.CurrentMethodIndex), true);
  experiment_.SetSettings(configuration_.Methods[configuration_.CurrentMethodIndex]);
  Redraw();
}

void MainWindow::SelectMethod(int slot) {
  if (slot < 0 || slot > configuration_.LastMethodIndex) return;
  configuration_.CurrentMethodIndex = static_cast<std::uint8_t>(slot);
  RefreshMethods();
}

void MainWindow::InsertMethod() {
  if (configuration_.LastMethodIndex >= kMethodSlots - 1) return;
  TextEntryDialog dialog(resources::MethodInsertDialog());
  if (Host().RunDialog(dialog) != platform::Answer::Ok) return;
  InsertMethodInto(configuration_, experiment_.Settings(), dialog.Text());
  const int last = configuration_.LastMethodIndex;
  Host().InsertMenuItem(MethodCommand(last) + 1, MethodCommand(last), dialog.Text());
  RefreshMethods();
}

void MainWindow::DeleteMethod() {
  if (configuration_.LastMethodIndex == 0) return;
  TextEntryDialog dialog(resources::MethodDeleteDialog());
  if (Host().RunDialog(dialog) != platform::Answer::Ok) return;
  const auto number = ReadInteger(dialog.Text());
  if (!number || *number < 0 || *number > configuration_.LastMethodIndex) return;
  Host().DeleteMenuItem(MethodCommand(configuration_.LastMethodIndex));
  DeleteMethodFrom(configuration_, static_cast<int>(*number));
  RefreshMethods();
}

}  // namespace tolvane
