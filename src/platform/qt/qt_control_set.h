#pragma once

#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_types.h"

class QWidget;

namespace tolvane::platform::qt {

// The child controls of a window or dialog, made from their descriptions and
// addressed by id. Texts are kept exactly as given, leading blanks included;
// multi-line texts use CR LF line ends outside and plain line feeds inside Qt.
class QtControlSet {
 public:
  enum class Owner { Window, Dialog };

  // `clicked` hears every push button and radio button by its id.
  QtControlSet(QWidget* parent, Owner owner, std::function<void(int id)> clicked);

  // Creates the control at `pixels` in the parent's coordinates.
  QWidget* Create(const ControlSpec& control, const QRect& pixels);

  void SetText(int id, std::string_view text);
  std::string Text(int id) const;
  void AddListItem(int id, std::string_view text);
  void SelectListItem(int id, int index);
  int SelectedListItem(int id) const;  // -1 when none

  // The first control with `id`; nullptr when there is none.
  QWidget* Find(int id) const;
  ControlKind KindOf(int id) const;

 private:
  struct Entry {
    int id;
    ControlKind kind;
    QWidget* widget;  // owned by the parent widget
  };
  const Entry* FindEntry(int id) const;

  QWidget* parent_;
  Owner owner_;
  std::function<void(int)> clicked_;
  std::vector<Entry> entries_;
};

}  // namespace tolvane::platform::qt
