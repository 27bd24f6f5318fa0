#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/colour.h"
#include "platform/ui_types.h"

class QColor;

namespace tolvane::platform::qt {

// The program's texts are bytes; they are read as UTF-8, and as Latin-1 when
// they are not valid UTF-8 (texts from old files), so no byte is lost.
QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

QColor ToQColor(Colour colour);
Colour FromQColor(const QColor& colour);

// The Qt key code of a key the program binds (a Qt::Key).
int QtKey(Key key);

}  // namespace tolvane::platform::qt
