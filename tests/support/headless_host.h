#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "support/recording_context.h"

namespace tolvane::testing {

// A window host without a display. It keeps controls, the menu, timers and
// the drawing contexts as plain data, and answers every modal question from a
// script that the test fills in beforehand. A question nobody scripted fails
// the test and is answered with Cancel.
class HeadlessHost final : public platform::WindowHost {
 public:
  struct MenuEntry {
    int command = 0;
    std::string text;
    bool separator = false;
    bool checked = false;
  };
  struct Popup {
    std::string text;
    std::vector<MenuEntry> items;
  };
  struct Control {
    platform::ControlSpec definition;
    std::string text;
  };
  // A scripted dialog: it sees the dialog's controls after set-up, may type
  // into them, and answers the button it presses.
  using DialogScript = std::function<platform::Answer(platform::Dialog&, platform::DialogHost&)>;

  explicit HeadlessHost(platform::Size client = {640, 480}) : client_(client) {}

  // WindowHost.
  void Attach(platform::Window* window) override { window_ = window; }
  void SetCaption(std::string_view caption) override { caption_ = caption; }
  std::string Caption() const override { return caption_; }
  void SetIcon(std::string_view name) override { icon_ = name; }
  platform::Size ClientSize() const override { return client_; }
  void Create() override;
  void Destroy() override { destroyed_ = true; }
  void CreateControl(const platform::ControlSpec& control) override;
  void SetControlText(int id, std::string_view text) override;
  std::string ControlText(int id) const override;
  void SetMenu(const platform::MenuResource& menu) override;
  bool CheckMenuItem(int command, bool checked) override;
  bool IsMenuItemChecked(int command) const override;
  bool InsertMenuItem(int beforeCommand, int command, std::string_view text) override;
  bool DeleteMenuItem(int command) override;
  bool ModifyMenuItem(int command, std::string_view text) override;
  std::string MenuItemText(int command) const override;
  void SetAccelerators(const platform::AcceleratorTable& table) override { accelerators_ = table; }
  void SetTimer(int id, unsigned milliseconds) override { timers_[id] = milliseconds; }
  void KillTimer(int id) override { timers_.erase(id); }
  std::unique_ptr<platform::DeviceContext> GetDC() override;
  void ValidateAll() override { paintPending_ = false; }
  platform::Answer ShowMessage(const platform::MessageBoxSpec& box) override;
  platform::Answer RunDialog(platform::Dialog& dialog) override;
  platform::FileDialogResult OpenFileDialog(const platform::FileDialogSpec& request) override;
  platform::FileDialogResult SaveFileDialog(const platform::FileDialogSpec& request) override;
  void SetCursor(platform::CursorShape shape) override { cursors_.push_back(shape); }
  bool IsKeyDown(platform::ModifierKey key) const override;

  // What the user does.
  void ChooseMenu(int command);  // fails the test when the menu has no such item
  void ClickButton(int id);      // fails the test when there is no such button
  // Presses a key: the accelerator table turns it into a command. False when
  // no accelerator is bound to it.
  bool PressKey(platform::Key key);
  void FireTimer(int id);  // only a timer that is set fires
  void Resize(platform::Size client);
  void Activate(platform::ActivationCause cause);
  void RequestClose();
  // Runs the window system's repaint when one is pending.
  void PaintIfPending();

  // The script.
  void AnswerMessage(platform::Answer answer) { messageAnswers_.push_back(answer); }
  void AnswerDialog(DialogScript script) { dialogScripts_.push_back(std::move(script)); }
  void AnswerFileDialog(platform::FileDialogResult result) { fileAnswers_.push_back(result); }
  void SetKeyDown(platform::ModifierKey key, bool down) { keys_[key] = down; }
  // True when every scripted answer was used.
  bool ScriptUsed() const {
    return messageAnswers_.empty() && dialogScripts_.empty() && fileAnswers_.empty();
  }

  // What the window shows.
  bool Destroyed() const { return destroyed_; }
  const std::vector<Popup>& Menu() const { return menu_; }
  const MenuEntry* FindMenuItem(int command) const;
  // The command items of a popup from top to bottom (separators left out).
  std::vector<int> PopupCommands(std::string_view popupText) const;
  const std::vector<Control>& Controls() const { return controls_; }
  const Control* FindControl(int id) const;
  const platform::AcceleratorTable& Accelerators() const { return accelerators_; }
  std::optional<unsigned> TimerInterval(int id) const;
  const std::vector<platform::MessageBoxSpec>& Messages() const { return messages_; }
  const std::vector<platform::FileDialogSpec>& FileDialogs() const { return fileDialogs_; }
  const std::vector<std::string>& DialogsRun() const { return dialogsRun_; }
  const std::string& Icon() const { return icon_; }
  const std::vector<platform::CursorShape>& Cursors() const { return cursors_; }
  // Every context handed out, in order; each records what was drawn with it.
  const std::vector<std::shared_ptr<RecordingContext>>& Contexts() const { return contexts_; }
  int OpenContexts() const { return *openContexts_; }
  int PaintCount() const { return paints_; }

 private:
  MenuEntry* FindMenuItemMutable(int command);
  platform::Answer NextMessageAnswer(const platform::MessageBoxSpec& box);

  platform::Window* window_ = nullptr;
  platform::Size client_;
  std::string caption_;
  std::string icon_;
  bool destroyed_ = false;
  bool paintPending_ = false;
  int paints_ = 0;
  std::vector<Control> controls_;
  std::vector<Popup> menu_;
  platform::AcceleratorTable accelerators_;
  std::map<int, unsigned> timers_;
  std::map<platform::ModifierKey, bool> keys_;
  std::vector<std::shared_ptr<RecordingContext>> contexts_;
  std::shared_ptr<int> openContexts_ = std::make_shared<int>(0);
  std::vector<platform::MessageBoxSpec> messages_;
  std::vector<platform::FileDialogSpec> fileDialogs_;
  std::vector<std::string> dialogsRun_;
  std::vector<platform::CursorShape> cursors_;
  std::deque<platform::Answer> messageAnswers_;
  std::deque<DialogScript> dialogScripts_;
  std::deque<platform::FileDialogResult> fileAnswers_;
};

// A dialog host over plain data, used by the headless host's RunDialog and
// by tests of dialog behaviour.
class HeadlessDialogHost final : public platform::DialogHost {
 public:
  explicit HeadlessDialogHost(const platform::DialogTemplate& dialogTemplate);
  void SetCaption(std::string_view caption) override { caption_ = caption; }
  void SetControlText(int id, std::string_view text) override { texts_[id] = text; }
  std::string ControlText(int id) const override;
  void AddListItem(int id, std::string_view text) override;
  void SelectListItem(int id, int index) override { selection_[id] = index; }
  int SelectedListItem(int id) const override;
  void SetTimer(int id, unsigned milliseconds) override { timers_[id] = milliseconds; }
  void KillTimer(int id) override { timers_.erase(id); }
  platform::Answer ShowMessage(const platform::MessageBoxSpec& box) override;

  // Presses OK: the dialog decides whether it closes.
  bool PressOk(platform::Dialog& dialog) { return dialog.Ok(*this); }
  void AnswerMessage(platform::Answer answer) { answers_.push_back(answer); }
  const std::string& Caption() const { return caption_; }
  std::vector<std::string> ListItems(int id) const;
  const std::vector<platform::MessageBoxSpec>& Messages() const { return messages_; }
  std::optional<unsigned> TimerInterval(int id) const;

 private:
  std::string caption_;
  std::map<int, std::string> texts_;
  std::map<int, std::vector<std::string>> lists_;
  std::map<int, int> selection_;
  std::map<int, unsigned> timers_;
  std::vector<platform::MessageBoxSpec> messages_;
  std::deque<platform::Answer> answers_;
};

// Scripted dialog answers that cover the usual cases.
HeadlessHost::DialogScript TypeAndPressOk(int controlId, std::string text);
HeadlessHost::DialogScript PressCancel();

}  // namespace tolvane::testing
