#include "platform/qt/qt_font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// Family bits of the pitch-and-family byte (the high nibble) and the pitch
// bits (the low two).
constexpr int kFamilyRoman = 0x10;
constexpr int kFamilySwiss = 0x20;
constexpr int kFamilyModern = 0x30;
constexpr int kFamilyScript = 0x40;
constexpr int kFamilyDecorative = 0x50;
constexpr int kFixedPitch = 0x01;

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

void ApplyFamilyHint(QFont& font, std::uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman:
      font.setStyleHint(QFont::Serif);
      break;
    case kFamilySwiss:
      font.setStyleHint(QFont::SansSerif);
      break;
    case kFamilyModern:
      font.setStyleHint(QFont::Monospace);
      break;
    case kFamilyScript:
      font.setStyleHint(QFont::Cursive);
      break;
    case kFamilyDecorative:
      font.setStyleHint(QFont::Decorative);
      break;
    default:
      break;
  }
  if ((pitchAndFamily & 0x03) == kFixedPitch) font.setFixedPitch(true);
}

}  // namespace

QFont ToQFont(const Font& record) {
  QFont font = DefaultContextFont();
  ApplyFamilyHint(font, record.pitchAndFamily);
  if (!record.faceName.empty()) font.setFamilies({ToQString(record.faceName)});
  if (record.height > 0) {
    SetCellHeight(font, record.height);
  } else if (record.height < 0) {
    font.setPixelSize(std::max(1, -record.height));
  } else {
    SetCellHeight(font, kDefaultFontCellHeight);
  }
  font.setWeight(record.weight <= 0
                     ? QFont::Normal
                     : static_cast<QFont::Weight>(std::clamp(record.weight, 1, 1000)));
  font.setItalic(record.italic);
  font.setUnderline(record.underline);
  font.setStrikeOut(record.strikeOut);
  if (record.width > 0) {
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0) {
      font.setStretch(
          std::clamp(static_cast<int>(std::lround(100.0 * record.width / natural)), 1, 4000));
    }
  }
  return font;
}

Font FromQFont(const QFont& font, int pixelsPerInch, const Font& base) {
  Font record = base;
  record.width = 0;
  double pixels = 0;
  if (font.pixelSize() > 0) {
    pixels = font.pixelSize();
  } else if (font.pointSizeF() > 0) {
    pixels = font.pointSizeF() * std::max(1, pixelsPerInch) / 72.0;
  }
  record.height = pixels > 0 ? -std::max(1, static_cast<int>(std::lround(pixels))) : 0;
  record.weight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
  record.italic = font.italic();
  record.underline = font.underline();
  record.strikeOut = font.strikeOut();
  const QString family = font.family();
  record.faceName = family.isEmpty() ? std::string() : FromQString(family);
  return record;
}

QFont DefaultContextFont() {
  QFont font = QGuiApplication::font();
  font.setStyleStrategy(QFont::PreferDefault);
  SetCellHeight(font, kDefaultFontCellHeight);
  return font;
}

}  // namespace tolvane::platform::qt
