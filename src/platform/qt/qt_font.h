#pragma once

#include <QFont>

#include "data/records.h"

namespace tolvane::platform::qt {

// Cell height in pixels of the font a context starts with.
inline constexpr int kDefaultFontCellHeight = 16;

// The font a stored logical-font record asks for. A positive height is the
// cell height (ascent plus descent) in pixels, a negative one the character
// height in pixels, zero the default size. The weight is on the same
// 100 (thin) to 900 (heavy) scale as Qt's, 0 meaning normal.
QFont FontFromLogFont(const LogFont& font);

// The font of a fresh context: the application's family at the default size.
QFont DefaultContextFont();

}  // namespace tolvane::platform::qt
