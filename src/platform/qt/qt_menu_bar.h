#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_types.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tolvane::platform::qt {

// The menu of a window on a Qt menu bar, addressed by command number. Check
// marks are the program's: choosing an item never changes its mark. A chosen
// command is delivered from the event loop once the menu has closed, so the
// command may change or delete its own item and open modal dialogs. The
// popups' access letters open them with Alt and the letter.
class QtMenuBar {
 public:
  // `chosen` hears the command of every item the user chooses.
  QtMenuBar(QMenuBar* bar, std::function<void(int command)> chosen);
  QtMenuBar(const QtMenuBar&) = delete;
  QtMenuBar& operator=(const QtMenuBar&) = delete;

  // Replaces the whole menu.
  void Set(const MenuResource& menu);
  bool Check(int command, bool checked);
  bool IsChecked(int command) const;
  // Inserts a command item before the item `beforeCommand`.
  bool Insert(int beforeCommand, int command, std::string_view text);
  bool Delete(int command);
  bool Modify(int command, std::string_view text);
  std::string Text(int command) const;

  // The item of `command`; nullptr when there is none.
  QAction* Action(int command) const;

 private:
  struct Item {
    QMenu* menu = nullptr;
    QAction* action = nullptr;
  };
  Item Find(int command) const;
  QAction* NewItem(QMenu* menu, int command, std::string_view text);
  void Triggered(QAction* action);

  QMenuBar* bar_;
  std::function<void(int)> chosen_;
  std::vector<QMenu*> popups_;  // left to right, owned by the menu bar
};

}  // namespace tolvane::platform::qt
