#pragma once

#include <QFont>

#include "platform/colour.h"

namespace tolvane::platform::qt {

// Cell height in pixels of the font a context starts with.
inline constexpr int kDefaultFontCellHeight = 16;

// The Qt font that `font` asks for on a surface whose pixels its heights are
// in: a positive height is the cell height (ascent plus descent), a negative
// one the character height, zero the default size. A width above zero
// stretches the characters to that average width. The weight is on the same
// 100 (thin) to 900 (heavy) scale as Qt's, 0 meaning normal. The family and
// pitch bits choose a similar family when the face is missing.
QFont ToQFont(const Font& font);

// The layer's font for `font` as the font chooser hands it back: the
// character height as a negative number of pixels of a surface with
// `pixelsPerInch`, the face, weight, slant, underline and strike-out. The
// fields Qt has no counterpart for (escapement, orientation, character set,
// precisions, quality, pitch and family) are taken from `base`; the width is
// 0, so the height decides.
Font FromQFont(const QFont& font, int pixelsPerInch, const Font& base = {});

// The font of a fresh context: the application's family at the default size.
QFont DefaultContextFont();

}  // namespace tolvane::platform::qt
