/*
 * Builds a window's menus from a resource, then finds and changes items by the command number
 * stored as each action's data. Lookups walk the popups afresh on each call, so insertions and
 * deletions leave no index to update. A chosen item passes from Qt's triggered signal, where its
 * mark is put back, through a queued call to the handler.
 */
#include "platform/qt/qt_menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// The check mark the program set, kept apart from Qt's own toggling.
constexpr char kCheckedProperty[] = "tolvaneChecked";

void SetChecked(QAction* action, bool checked) {
  action->setProperty(kCheckedProperty, checked);
  // Only a checked item is checkable, so unchecked items show no empty box.
  action->setCheckable(checked);
  // The mark needs a checkable action to show, so setCheckable has to come first.
  action->setChecked(checked);
}

// Without this filter a separator, whose missing data reads as 0, would match a search for command
// 0.
bool IsCommandItem(const QAction* action) {
  return !action->isSeparator() && action->menu() == nullptr && action->data().isValid();
}

}  // namespace

QtMenuBar::QtMenuBar(QMenuBar* bar, std::function<void(int)> chosen)
    : bar_(bar), chosen_(std::move(chosen)) {}

void QtMenuBar::Set(const MenuResource& menu) {
  bar_->clear();
  // Clearing the bar only takes the popups off it; as its children they would otherwise pile up
  // until the bar itself is destroyed.
  for (QMenu* old : popups_) old->deleteLater();
  popups_.clear();
  for (const MenuPopup& popup : menu.popups) {
    QMenu* qmenu = bar_->addMenu(ToQString(popup.text));
    popups_.push_back(qmenu);
    for (const MenuItem& item : popup.items) {
      // An item with command 0 is a separator only if its text is empty too; with a text it
      // becomes an ordinary item.
      if (item.separator || (item.command == 0 && item.text.empty())) {
        qmenu->addSeparator();
      } else {
        qmenu->addAction(NewItem(qmenu, item.command, item.text));
      }
    }
  }
}

QAction* QtMenuBar::NewItem(QMenu* menu, int command, std::string_view text) {
  auto* action = new QAction(ToQString(text), menu);
  action->setData(command);
  SetChecked(action, false);
  QObject::connect(action, &QAction::triggered, menu, [this, action] { Triggered(action); });
  return action;
}

void QtMenuBar::Triggered(QAction* action) {
  // Qt toggled the mark of a checked item; only the program sets marks.
  SetChecked(action, action->property(kCheckedProperty).toBool());
  // Read now and captured by value, because the action may be gone when the queued call runs.
  const int command = action->data().toInt();
  QMetaObject::invokeMethod(
      bar_,
      [this, command] {
        if (chosen_) chosen_(command);
      },
      Qt::QueuedConnection);
}

QtMenuBar::Item QtMenuBar::Find(int command) const {
  // With duplicate commands the first match from the left wins, and later ones cannot be reached
  // by number.
  for (QMenu* menu : popups_) {
    for (QAction* action : menu->actions()) {
      if (IsCommandItem(action) && action->data().toInt() == command) return {menu, action};
    }
  }
  return {};
}

QAction* QtMenuBar::Action(int command) const { return Find(command).action; }

bool QtMenuBar::Check(int command, bool checked) {
  QAction* action = Action(command);
  if (action == nullptr) return false;
  SetChecked(action, checked);
  return true;
}

bool QtMenuBar::IsChecked(int command) const {
  const QAction* action = Action(command);
  return action != nullptr && action->property(kCheckedProperty).toBool();
}

bool QtMenuBar::Insert(int beforeCommand, int command, std::string_view text) {
  const Item before = Find(beforeCommand);
  if (before.action == nullptr) return false;
  before.menu->insertAction(before.action, NewItem(before.menu, command, text));
  return true;
}

bool QtMenuBar::Delete(int command) {
  const Item item = Find(command);
  if (item.action == nullptr) return false;
  // Removal hides the item from Find at once, while the object itself lives on until the event
  // loop deletes it.
  item.menu->removeAction(item.action);
  item.action->deleteLater();
  return true;
}

bool QtMenuBar::Modify(int command, std::string_view text) {
  QAction* action = Action(command);
  if (action == nullptr) return false;
  action->setText(ToQString(text));
  return true;
}

std::string QtMenuBar::Text(int command) const {
  const QAction* action = Action(command);
  return action ? FromQString(action->text()) : std::string();
}

}  // namespace tolvane::platform::qt
