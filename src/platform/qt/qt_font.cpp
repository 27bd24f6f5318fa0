#include "platform/qt/qt_font.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// Sets the largest pixel size whose ascent plus descent is at most
// `cellHeight` (the cell never grows past what was asked for).
void SetCellHeight(QFont& font, int cellHeight) {
  const auto heightAt = [&font](int pixels) {
    font.setPixelSize(pixels);
    return QFontMetrics(font).height();
  };
  int pixels = cellHeight;
  const int measured = heightAt(pixels);
  if (measured > 0 && measured != cellHeight) {
    pixels = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(cellHeight) * cellHeight / measured)));
  }
  for (int i = 0; i < 8 && pixels > 1 && heightAt(pixels) > cellHeight; ++i) --pixels;
  for (int i = 0; i < 8 && heightAt(pixels + 1) <= cellHeight; ++i) ++pixels;
  font.setPixelSize(pixels);
}

}  // namespace

QFont FontFromLogFont(const LogFont& record) {
  QFont font = DefaultContextFont();
  const std::string_view face = record.FaceName.View();
  if (!face.empty()) font.setFamilies({ToQString(face)});
  const int height = record.Height.Get();
  if (height > 0) {
    SetCellHeight(font, height);
  } else if (height < 0) {
    font.setPixelSize(-height);
  }
  const int weight = record.Weight.Get();
  font.setWeight(weight <= 0 ? QFont::Normal
                             : static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  font.setItalic(record.Italic != 0);
  font.setUnderline(record.Underline != 0);
  font.setStrikeOut(record.StrikeOut != 0);
  return font;
}

QFont DefaultContextFont() {
  QFont font = QGuiApplication::font();
  font.setStyleStrategy(QFont::PreferDefault);
  SetCellHeight(font, kDefaultFontCellHeight);
  return font;
}

}  // namespace tolvane::platform::qt
