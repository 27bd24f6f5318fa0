#pragma once

#include <QIcon>
#include <QImage>
#include <string_view>

namespace tolvane::platform::qt {

// The program's icons by resource name: "ICON_1", the frequency meter with a
// sine wave on its display, and "ICON_2", the same meter showing a reading.
// An unknown name gives a null image or icon.
QImage IconImage(std::string_view name, int size = 32);
QIcon ProgramIcon(std::string_view name);

}  // namespace tolvane::platform::qt
