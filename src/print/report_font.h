#pragma once

#include "data/records.h"
#include "platform/colour.h"

// The report's font is stored as the window system's 50-byte logical-font
// record; the drawing layer and the font chooser take the layer's own font.
namespace tolvane {

// Every field as it is; a stored flag other than 0 counts as set.
platform::Font ToFont(const LogFont& record);

// A fresh record: numbers beyond the record's 16-bit fields are held at
// their ends, flags are stored as 0 or 1 and the face name keeps its first
// 31 characters.
LogFont ToLogFont(const platform::Font& font);

}  // namespace tolvane
