#pragma once

#include "platform/ui_types.h"

class QWidget;

namespace tolvane::platform::qt {

// A modal message box owned by `parent`; the first button is the default one.
// Closing the box without a button gives Cancel where there is one, else the
// last button's answer.
Answer ShowMessageBox(QWidget* parent, const MessageBoxSpec& message);

}  // namespace tolvane::platform::qt
