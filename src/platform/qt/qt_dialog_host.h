#pragma once

#include <QRect>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "platform/qt/qt_control_set.h"

class QDialog;
class QFont;
class QTimer;
class QWidget;

namespace tolvane::platform::qt {

// Dialog units of a template in pixels of `font`: x by a quarter of the
// average character width, y by an eighth of the character height.
struct DialogBaseUnits {
  int averageCharWidth = 4;
  int charHeight = 8;
  static DialogBaseUnits Of(const QFont& font);
  QRect ToPixels(const Rect& dialogUnits) const;
};

// One modal run of a dialog from its template: builds a QDialog with the
// template's caption and controls, calls the dialog's set-up, sends OK (id 1,
// Enter) to the dialog's Ok and Cancel (id 2, Esc) to the window system.
class QtDialogHost final : public DialogHost {
 public:
  QtDialogHost(Dialog& dialog, QWidget* parent);
  ~QtDialogHost() override;
  QtDialogHost(const QtDialogHost&) = delete;
  QtDialogHost& operator=(const QtDialogHost&) = delete;

  // Runs the dialog modally; Ok or Cancel.
  Answer Run();
  QDialog* Widget() const;
  QWidget* Control(int id) const { return controls_.Find(id); }

  void SetCaption(std::string_view caption) override;
  void SetControlText(int id, std::string_view text) override;
  std::string ControlText(int id) const override;
  void AddListItem(int id, std::string_view text) override;
  void SelectListItem(int id, int index) override;
  int SelectedListItem(int id) const override;
  void SetTimer(int id, unsigned milliseconds) override;
  void KillTimer(int id) override;
  Answer ShowMessage(const MessageBoxSpec& message) override;

 private:
  class Frame;
  void Clicked(int id);
  void OkPressed();

  Dialog& dialog_;
  std::unique_ptr<Frame> frame_;
  QtControlSet controls_;
  std::map<int, QTimer*> timers_;  // children of the frame
  bool inOk_ = false;
};

}  // namespace tolvane::platform::qt
