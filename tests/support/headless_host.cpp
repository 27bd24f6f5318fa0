#include "support/headless_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane::testing {

using platform::Answer;

namespace {

// Hands the drawing on to a recording that outlives the context, and counts
// how many contexts are held.
class HeldContext final : public platform::DeviceContext {
 public:
  HeldContext(std::shared_ptr<RecordingContext> target, std::shared_ptr<int> open)
      : target_(std::move(target)), open_(std::move(open)) {
    ++*open_;
  }
  ~HeldContext() override { --*open_; }

  void SelectPen(const platform::Pen& pen) override { target_->SelectPen(pen); }
  void SelectBrush(const platform::Brush& brush) override { target_->SelectBrush(brush); }
  void SelectFont(const LogFont& font) override { target_->SelectFont(font); }
  void SetTextColour(Colour c) override { target_->SetTextColour(c); }
  void SetBackgroundColour(Colour c) override { target_->SetBackgroundColour(c); }
  void SetBackgroundMode(platform::BackgroundMode m) override { target_->SetBackgroundMode(m); }
  void SetRasterOp(platform::RasterOp op) override { target_->SetRasterOp(op); }
  void MoveTo(int x, int y) override { target_->MoveTo(x, y); }
  void LineTo(int x, int y) override { target_->LineTo(x, y); }
  platform::Point CurrentPosition() const override { return target_->CurrentPosition(); }
  void Rectangle(const platform::Rect& r) override { target_->Rectangle(r); }
  void FillRect(const platform::Rect& r, Colour c) override { target_->FillRect(r, c); }
  void InvertRect(const platform::Rect& r) override { target_->InvertRect(r); }
  void DrawText(const platform::Rect& r, std::string_view t, platform::TextAlign a) override {
    target_->DrawText(r, t, a);
  }
  void TextOut(int x, int y, std::string_view t) override { target_->TextOut(x, y, t); }
  platform::Size TextExtent(std::string_view t) override { return target_->TextExtent(t); }
  int TextHeight() override { return target_->TextHeight(); }
  void IntersectClipRect(const platform::Rect& r) override { target_->IntersectClipRect(r); }
  int PixelsPerInchX() const override { return target_->PixelsPerInchX(); }
  int PixelsPerInchY() const override { return target_->PixelsPerInchY(); }

 private:
  std::shared_ptr<RecordingContext> target_;
  std::shared_ptr<int> open_;
};

}  // namespace

void HeadlessHost::Create() {
  if (window_) window_->SetupWindow();
  Resize(client_);
}

void HeadlessHost::CreateControl(const platform::ControlSpec& control) {
  controls_.push_back({control, control.text});
}

const HeadlessHost::Control* HeadlessHost::FindControl(int id) const {
  for (const auto& c : controls_) {
    if (c.definition.id == id) return &c;
  }
  return nullptr;
}

void HeadlessHost::SetControlText(int id, std::string_view text) {
  for (auto& c : controls_) {
    if (c.definition.id == id) {
      c.text = text;
      return;
    }
  }
  ADD_FAILURE() << "no control " << id;
}

std::string HeadlessHost::ControlText(int id) const {
  const Control* c = FindControl(id);
  return c ? c->text : std::string();
}

void HeadlessHost::SetMenu(const platform::MenuResource& menu) {
  menu_.clear();
  for (const auto& popup : menu.popups) {
    Popup p{popup.text, {}};
    for (const auto& item : popup.items)
      p.items.push_back({item.command, item.text, item.separator});
    menu_.push_back(std::move(p));
  }
}

HeadlessHost::MenuEntry* HeadlessHost::FindMenuItemMutable(int command) {
  for (auto& popup : menu_) {
    for (auto& item : popup.items) {
      if (!item.separator && item.command == command) return &item;
    }
  }
  return nullptr;
}

const HeadlessHost::MenuEntry* HeadlessHost::FindMenuItem(int command) const {
  return const_cast<HeadlessHost*>(this)->FindMenuItemMutable(command);
}

bool HeadlessHost::CheckMenuItem(int command, bool checked) {
  MenuEntry* item = FindMenuItemMutable(command);
  if (!item) return false;
  item->checked = checked;
  return true;
}

bool HeadlessHost::IsMenuItemChecked(int command) const {
  const MenuEntry* item = FindMenuItem(command);
  return item && item->checked;
}

bool HeadlessHost::InsertMenuItem(int beforeCommand, int command, std::string_view text) {
  for (auto& popup : menu_) {
    for (auto it = popup.items.begin(); it != popup.items.end(); ++it) {
      if (!it->separator && it->command == beforeCommand) {
        popup.items.insert(it, MenuEntry{command, std::string(text), false, false});
        return true;
      }
    }
  }
  return false;
}

bool HeadlessHost::DeleteMenuItem(int command) {
  for (auto& popup : menu_) {
    for (auto it = popup.items.begin(); it != popup.items.end(); ++it) {
      if (!it->separator && it->command == command) {
        popup.items.erase(it);
        return true;
      }
    }
  }
  return false;
}

bool HeadlessHost::ModifyMenuItem(int command, std::string_view text) {
  MenuEntry* item = FindMenuItemMutable(command);
  if (!item) return false;
  item->text = text;
  return true;
}

std::string HeadlessHost::MenuItemText(int command) const {
  const MenuEntry* item = FindMenuItem(command);
  return item ? item->text : std::string();
}

std::vector<int> HeadlessHost::PopupCommands(std::string_view popupText) const {
  std::vector<int> commands;
  for (const auto& popup : menu_) {
    if (popup.text != popupText) continue;
    for (const auto& item : popup.items) {
      if (!item.separator) commands.push_back(item.command);
    }
  }
  return commands;
}

std::optional<unsigned> HeadlessHost::TimerInterval(int id) const {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<platform::DeviceContext> HeadlessHost::GetDC() {
  auto recording =
      std::make_shared<RecordingContext>(platform::Size{client_.width, client_.height});
  contexts_.push_back(recording);
  return std::make_unique<HeldContext>(recording, openContexts_);
}

Answer HeadlessHost::NextMessageAnswer(const platform::MessageBoxSpec& box) {
  if (messageAnswers_.empty()) {
    ADD_FAILURE() << "unexpected message box: " << box.text;
    return box.buttons == platform::MessageButtons::Ok ? Answer::Ok : Answer::Cancel;
  }
  const Answer answer = messageAnswers_.front();
  messageAnswers_.pop_front();
  return answer;
}

Answer HeadlessHost::ShowMessage(const platform::MessageBoxSpec& box) {
  messages_.push_back(box);
  // A box with only OK needs no script: OK is the only answer.
  if (box.buttons == platform::MessageButtons::Ok &&
      (messageAnswers_.empty() || messageAnswers_.front() != Answer::Ok)) {
    return Answer::Ok;
  }
  return NextMessageAnswer(box);
}

Answer HeadlessHost::RunDialog(platform::Dialog& dialog) {
  dialogsRun_.push_back(dialog.Template().name);
  HeadlessDialogHost host(dialog.Template());
  dialog.SetupDialog(host);
  if (dialogScripts_.empty()) {
    ADD_FAILURE() << "unexpected dialog: " << dialog.Template().name;
    return Answer::Cancel;
  }
  DialogScript script = std::move(dialogScripts_.front());
  dialogScripts_.pop_front();
  return script(dialog, host);
}

platform::FileDialogResult HeadlessHost::OpenFileDialog(const platform::FileDialogSpec& request) {
  fileDialogs_.push_back(request);
  if (fileAnswers_.empty()) {
    ADD_FAILURE() << "unexpected open dialog";
    return {false, "", "", request.initialFolder, request.filterIndex};
  }
  auto answer = fileAnswers_.front();
  fileAnswers_.pop_front();
  return answer;
}

platform::FileDialogResult HeadlessHost::SaveFileDialog(const platform::FileDialogSpec& request) {
  return OpenFileDialog(request);
}

bool HeadlessHost::IsKeyDown(platform::ModifierKey key) const {
  const auto it = keys_.find(key);
  return it != keys_.end() && it->second;
}

void HeadlessHost::ChooseMenu(int command) {
  if (!FindMenuItem(command)) {
    ADD_FAILURE() << "the menu has no item " << command;
    return;
  }
  if (window_ && !destroyed_) window_->Command(command, platform::CommandSource::Menu);
}

void HeadlessHost::ClickButton(int id) {
  const Control* c = FindControl(id);
  if (!c || c->definition.kind != platform::ControlKind::PushButton) {
    ADD_FAILURE() << "no button " << id;
    return;
  }
  if (window_ && !destroyed_) window_->Command(id, platform::CommandSource::Button);
}

bool HeadlessHost::PressKey(platform::Key key) {
  for (const auto& entry : accelerators_.entries) {
    if (entry.key == key) {
      if (window_ && !destroyed_)
        window_->Command(entry.command, platform::CommandSource::Accelerator);
      return true;
    }
  }
  return false;
}

void HeadlessHost::FireTimer(int id) {
  if (window_ && !destroyed_ && timers_.count(id)) window_->Timer(id);
}

void HeadlessHost::Resize(platform::Size client) {
  client_ = client;
  if (window_ && !destroyed_) window_->Resized(client);
  paintPending_ = true;
}

void HeadlessHost::Activate(platform::ActivationCause cause) {
  if (window_ && !destroyed_) window_->Activated(cause);
}

void HeadlessHost::RequestClose() {
  if (window_ && !destroyed_) window_->CloseRequested();
}

void HeadlessHost::PaintIfPending() {
  if (!paintPending_ || !window_ || destroyed_) return;
  paintPending_ = false;
  ++paints_;
  auto dc = GetDC();
  window_->Paint(*dc);
}

// ---------------------------------------------------------------------------

HeadlessDialogHost::HeadlessDialogHost(const platform::DialogTemplate& dialogTemplate)
    : caption_(dialogTemplate.caption) {
  for (const auto& control : dialogTemplate.controls) {
    if (control.id >= 0) texts_[control.id] = control.text;
  }
}

std::string HeadlessDialogHost::ControlText(int id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void HeadlessDialogHost::AddListItem(int id, std::string_view text) {
  lists_[id].emplace_back(text);
}

int HeadlessDialogHost::SelectedListItem(int id) const {
  const auto it = selection_.find(id);
  return it == selection_.end() ? -1 : it->second;
}

std::vector<std::string> HeadlessDialogHost::ListItems(int id) const {
  const auto it = lists_.find(id);
  return it == lists_.end() ? std::vector<std::string>{} : it->second;
}

Answer HeadlessDialogHost::ShowMessage(const platform::MessageBoxSpec& box) {
  messages_.push_back(box);
  if (answers_.empty()) return Answer::Ok;
  const Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<unsigned> HeadlessDialogHost::TimerInterval(int id) const {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return std::nullopt;
  return it->second;
}

HeadlessHost::DialogScript TypeAndPressOk(int controlId, std::string text) {
  return [controlId, text](platform::Dialog& dialog, platform::DialogHost& host) {
    host.SetControlText(controlId, text);
    auto& headless = static_cast<HeadlessDialogHost&>(host);
    return headless.PressOk(dialog) ? Answer::Ok : Answer::None;
  };
}

HeadlessHost::DialogScript PressCancel() {
  return [](platform::Dialog&, platform::DialogHost&) { return Answer::Cancel; };
}

}  // namespace tolvane::testing
