#pragma once

#include "data/records.h"
#include "platform/colour.h"

// The stored 50-byte font record and the font a drawing surface takes, field
// for field.
namespace tolvane {

platform::Font ToFont(const LogFont& record);
// The face name is cut to the 31 characters the record holds.
LogFont ToLogFont(const platform::Font& font);

}  // namespace tolvane
