#include "platform/qt/qt_dialog_host.h"

#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

constexpr int kOkId = 1;
constexpr int kCancelId = 2;

// Multiplies and divides, rounding halves away from zero.
int Scale(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

}  // namespace

DialogBaseUnits DialogBaseUnits::Of(const QFont& font) {
  const QFontMetrics metrics(font);
  static const QString kAlphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  DialogBaseUnits units;
  units.averageCharWidth = std::max(1, (metrics.horizontalAdvance(kAlphabet) + 26) / 52);
  units.charHeight = std::max(1, metrics.height());
  return units;
}

QRect DialogBaseUnits::ToPixels(const Rect& r) const {
  return QRect(Scale(r.left, averageCharWidth, 4), Scale(r.top, charHeight, 8),
               Scale(r.Width(), averageCharWidth, 4), Scale(r.Height(), charHeight, 8));
}

// Enter is OK wherever the focus is, except in a multi-line edit (where it
// starts a new line) and on a push button (which it presses).
class QtDialogHost::Frame : public QDialog {
 public:
  Frame(QtDialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
      QWidget* focus = focusWidget();
      if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
      } else {
        QPushButton* target = nullptr;
        for (QPushButton* button : findChildren<QPushButton*>()) {
          if (button->isDefault()) target = button;
        }
        if (target != nullptr) {
          target->click();
        } else {
          host_.OkPressed();
        }
      }
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  QtDialogHost& host_;
};

QtDialogHost::QtDialogHost(Dialog& dialog, QWidget* parent)
    : dialog_(dialog),
      frame_(std::make_unique<Frame>(*this, parent)),
      controls_(frame_.get(), QtControlSet::Owner::Dialog, [this](int id) { Clicked(id); }) {
  const DialogTemplate& t = dialog_.Template();
  frame_->setWindowTitle(ToQString(t.caption));
  const DialogBaseUnits units = DialogBaseUnits::Of(frame_->font());
  const QRect area = units.ToPixels(t.rect);
  frame_->setFixedSize(std::max(1, area.width()), std::max(1, area.height()));
  if (parent != nullptr) frame_->move(parent->mapToGlobal(area.topLeft()));
  const QFontMetrics metrics(frame_->font());
  for (const ControlSpec& control : t.controls) {
    QRect pixels = units.ToPixels(control.rect);
    // Labels were laid out for a narrower system font: one that would be cut
    // grows to the right, as far as the dialog reaches.
    if (control.kind == ControlKind::StaticText) {
      const int needed = metrics.horizontalAdvance(ToQString(control.text)) + 2;
      if (needed > pixels.width()) {
        pixels.setWidth(std::min(needed, std::max(pixels.width(), area.width() - pixels.left())));
      }
    }
    controls_.Create(control, pixels);
  }
}

QtDialogHost::~QtDialogHost() {
  for (auto& [id, timer] : timers_) timer->stop();
}

QDialog* QtDialogHost::Widget() const { return frame_.get(); }

Answer QtDialogHost::Run() {
  dialog_.SetupDialog(*this);
  const int result = frame_->exec();
  for (auto& [id, timer] : timers_) timer->stop();
  return result == QDialog::Accepted ? Answer::Ok : Answer::Cancel;
}

void QtDialogHost::Clicked(int id) {
  if (id == kOkId) {
    OkPressed();
  } else if (id == kCancelId) {
    frame_->reject();
  }
}

void QtDialogHost::OkPressed() {
  // A second Enter while Ok's own message box is up must not ask again.
  if (inOk_) return;
  inOk_ = true;
  const bool close = dialog_.Ok(*this);
  inOk_ = false;
  if (close) frame_->accept();
}

void QtDialogHost::SetCaption(std::string_view caption) {
  frame_->setWindowTitle(ToQString(caption));
}

void QtDialogHost::SetControlText(int id, std::string_view text) { controls_.SetText(id, text); }

std::string QtDialogHost::ControlText(int id) const { return controls_.Text(id); }

void QtDialogHost::AddListItem(int id, std::string_view text) { controls_.AddListItem(id, text); }

void QtDialogHost::SelectListItem(int id, int index) { controls_.SelectListItem(id, index); }

int QtDialogHost::SelectedListItem(int id) const { return controls_.SelectedListItem(id); }

void QtDialogHost::SetTimer(int id, unsigned milliseconds) {
  QTimer*& timer = timers_[id];
  if (timer == nullptr) {
    timer = new QTimer(frame_.get());
    QObject::connect(timer, &QTimer::timeout, frame_.get(),
                     [this, id] { dialog_.Timer(*this, id); });
  }
  timer->start(static_cast<int>(std::clamp<unsigned>(milliseconds, 1u, 0x7FFFFFFFu)));
}

void QtDialogHost::KillTimer(int id) {
  const auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

Answer QtDialogHost::ShowMessage(const MessageBoxSpec& message) {
  return ShowMessageBox(frame_.get(), message);
}

}  // namespace tolvane::platform::qt
