/*
 * Shows a modal box and translates the pressed button into the program's answer; one ordered list
 * of choices supplies the buttons, with the first as default and the last as escape and fallback.
 */
#include "platform/qt/qt_message_box.h"

#include <QMessageBox>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

QMessageBox::Icon ToQIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Stop:
      return QMessageBox::Critical;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

Answer ShowMessageBox(QWidget* parent, const MessageBoxSpec& message) {
  QMessageBox box(ToQIcon(message.icon), ToQString(message.caption), ToQString(message.text),
                  QMessageBox::NoButton, parent);
  // Qt's default format guesses, and would render a text that looks like HTML as rich text.
  box.setTextFormat(Qt::PlainText);
  struct Choice {
    QMessageBox::StandardButton button;
    Answer answer;
  };
  std::vector<Choice> choices;
  switch (message.buttons) {
    case MessageButtons::Ok:
      choices = {{QMessageBox::Ok, Answer::Ok}};
      break;
    case MessageButtons::YesNo:
      choices = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
      break;
    case MessageButtons::YesNoCancel:
      choices = {{QMessageBox::Yes, Answer::Yes},
                 {QMessageBox::No, Answer::No},
                 {QMessageBox::Cancel, Answer::Cancel}};
      break;
  }
  for (const Choice& choice : choices) box.addButton(choice.button);
  // Both calls look the button up in the box, so they must follow the loop that adds the buttons.
  // For YesNo, Enter gives Yes and Escape gives No.
  box.setDefaultButton(choices.front().button);
  box.setEscapeButton(box.button(choices.back().button));
  const int result = box.exec();
  for (const Choice& choice : choices) {
    if (result == choice.button) return choice.answer;
  }
  // Reached when exec returns a code that matches none of the added buttons.
  return choices.back().answer;
}

}  // namespace tolvane::platform::qt
