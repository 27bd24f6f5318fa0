#include "platform/qt/qt_control_set.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// Line ends of the program's texts are CR LF; Qt's editors hold line feeds.
QString ToEditorText(std::string_view text) {
  QString q = ToQString(text);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

std::string FromEditorText(const QString& text) {
  QString q = text;
  q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQString(q);
}

// Length as the program counts it, with CR LF line ends.
qsizetype StoredLength(const QString& text) { return text.size() + text.count(QLatin1Char('\n')); }

// Static texts, frames and group boxes let the mouse through to the window
// under them, as the window system's static controls do.
void PassMouseThrough(QWidget* widget) { widget->setAttribute(Qt::WA_TransparentForMouseEvents); }

}  // namespace

QtControlSet::QtControlSet(QWidget* parent, Owner owner, std::function<void(int)> clicked)
    : parent_(parent), owner_(owner), clicked_(std::move(clicked)) {}

QWidget* QtControlSet::Create(const ControlSpec& control, const QRect& pixels) {
  QWidget* widget = nullptr;
  const int id = control.id;
  switch (control.kind) {
    case ControlKind::StaticText: {
      auto* label = new QLabel(parent_);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setText(ToQString(control.text));
      PassMouseThrough(label);
      widget = label;
      break;
    }
    case ControlKind::BlackFrame: {
      auto* frame = new QFrame(parent_);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame->setLineWidth(1);
      QPalette palette = frame->palette();
      palette.setColor(QPalette::WindowText, Qt::black);
      frame->setPalette(palette);
      PassMouseThrough(frame);
      widget = frame;
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(ToQString(control.text), parent_);
      if (owner_ == Owner::Window) {
        // Keys must always reach the window's accelerators.
        button->setFocusPolicy(Qt::NoFocus);
      } else {
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefaultButton);
      }
      QObject::connect(button, &QPushButton::clicked, parent_, [this, id] {
        if (clicked_) clicked_(id);
      });
      widget = button;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent_);
      if (control.textLength > 0) edit->setMaxLength(control.textLength);
      edit->setText(ToQString(control.text));
      widget = edit;
      break;
    }
    case ControlKind::MultiLineEdit: {
      auto* edit = new QPlainTextEdit(parent_);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      edit->setTabChangesFocus(true);
      edit->setPlainText(ToEditorText(control.text));
      if (control.textLength > 0) {
        const int limit = control.textLength;
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
          if (StoredLength(edit->toPlainText()) <= limit) return;
          // Typing past the limit is taken back where it happened.
          const QSignalBlocker block(edit);
          QTextCursor cursor = edit->textCursor();
          while (StoredLength(edit->toPlainText()) > limit && cursor.position() > 0) {
            cursor.deletePreviousChar();
          }
          QString text = edit->toPlainText();
          if (StoredLength(text) > limit) {
            while (StoredLength(text) > limit) text.chop(1);
            edit->setPlainText(text);
          }
        });
      }
      widget = edit;
      break;
    }
    case ControlKind::ComboList: {
      auto* combo = new QComboBox(parent_);
      combo->setEditable(false);
      widget = combo;
      break;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(ToQString(control.text), parent_);
      QObject::connect(radio, &QRadioButton::clicked, parent_, [this, id] {
        if (clicked_) clicked_(id);
      });
      widget = radio;
      break;
    }
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(ToQString(control.text), parent_);
      PassMouseThrough(group);
      widget = group;
      break;
    }
  }
  widget->setGeometry(pixels);
  if (control.kind == ControlKind::GroupBox) widget->lower();
  widget->show();
  entries_.push_back({id, control.kind, widget});
  return widget;
}

const QtControlSet::Entry* QtControlSet::FindEntry(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

QWidget* QtControlSet::Find(int id) const {
  const Entry* entry = FindEntry(id);
  return entry ? entry->widget : nullptr;
}

ControlKind QtControlSet::KindOf(int id) const {
  const Entry* entry = FindEntry(id);
  return entry ? entry->kind : ControlKind::StaticText;
}

void QtControlSet::SetText(int id, std::string_view text) {
  const Entry* entry = FindEntry(id);
  if (entry == nullptr) return;
  QWidget* w = entry->widget;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(ToQString(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(ToQString(text));
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setText(ToQString(text));
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    plain->setPlainText(ToEditorText(text));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A drop-down list shows only its items: the text chooses one.
    const int index = combo->findText(ToQString(text), Qt::MatchExactly);
    if (index >= 0) combo->setCurrentIndex(index);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(ToQString(text));
  }
}

std::string QtControlSet::Text(int id) const {
  const Entry* entry = FindEntry(id);
  if (entry == nullptr) return {};
  QWidget* w = entry->widget;
  if (auto* label = qobject_cast<QLabel*>(w)) return FromQString(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQString(button->text());
  if (auto* line = qobject_cast<QLineEdit*>(w)) return FromQString(line->text());
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return FromEditorText(plain->toPlainText());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQString(combo->currentText());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return FromQString(group->title());
  return {};
}

void QtControlSet::AddListItem(int id, std::string_view text) {
  if (auto* combo = qobject_cast<QComboBox*>(Find(id))) {
    // Adding to an empty list must not choose the item by itself.
    const int current = combo->currentIndex();
    combo->addItem(ToQString(text));
    combo->setCurrentIndex(current);
  }
}

void QtControlSet::SelectListItem(int id, int index) {
  if (auto* combo = qobject_cast<QComboBox*>(Find(id))) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

int QtControlSet::SelectedListItem(int id) const {
  if (auto* combo = qobject_cast<QComboBox*>(Find(id))) return combo->currentIndex();
  return -1;
}

}  // namespace tolvane::platform::qt
