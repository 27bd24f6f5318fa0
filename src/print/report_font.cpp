#include "print/report_font.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tolvane {

namespace {

std::int16_t ToInt16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

platform::Font ToFont(const LogFont& record) {
  platform::Font font;
  font.height = record.Height.Get();
  font.width = record.Width.Get();
  font.escapement = record.Escapement.Get();
  font.orientation = record.Orientation.Get();
  font.weight = record.Weight.Get();
  font.italic = record.Italic != 0;
  font.underline = record.Underline != 0;
  font.strikeOut = record.StrikeOut != 0;
  font.charSet = record.CharSet;
  font.outPrecision = record.OutPrecision;
  font.clipPrecision = record.ClipPrecision;
  font.quality = record.Quality;
  font.pitchAndFamily = record.PitchAndFamily;
  font.faceName = record.FaceName.Str();
  return font;
}

LogFont ToLogFont(const platform::Font& font) {
  LogFont record{};
  record.Height = ToInt16(font.height);
  record.Width = ToInt16(font.width);
  record.Escapement = ToInt16(font.escapement);
  record.Orientation = ToInt16(font.orientation);
  record.Weight = ToInt16(font.weight);
  record.Italic = font.italic ? 1 : 0;
  record.Underline = font.underline ? 1 : 0;
  record.StrikeOut = font.strikeOut ? 1 : 0;
  record.CharSet = font.charSet;
  record.OutPrecision = font.outPrecision;
  record.ClipPrecision = font.clipPrecision;
  record.Quality = font.quality;
  record.PitchAndFamily = font.pitchAndFamily;
  record.FaceName.Assign(font.faceName);
  return record;
}

}  // namespace tolvane
