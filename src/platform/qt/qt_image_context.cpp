#include "platform/qt/qt_image_context.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/qt/qt_font.h"
#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

constexpr int kDefaultPixelsPerInch = 96;

// On and off runs in pixels of the window system's one-pixel styled pens.
QList<qreal> DashPattern(PenStyle style) {
  switch (style) {
    case PenStyle::Dash:
      return {18, 6};
    case PenStyle::Dot:
      return {3, 3};
    case PenStyle::DashDot:
      return {9, 6, 3, 6};
    case PenStyle::DashDotDot:
      return {9, 3, 3, 3, 3, 3};
    default:
      return {};
  }
}

// Lines are computed in 64 bits; ends farther out than this are pulled in
// (the window system's own coordinates had 16 bits).
constexpr int kFarthest = 1 << 20;

long long CeilDiv(long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

template <RasterOp Op>
inline void Plot(QRgb& pixel, QRgb colour) {
  if constexpr (Op == RasterOp::CopyPen) {
    pixel = colour;
  } else if constexpr (Op == RasterOp::Not) {
    pixel = ~pixel | 0xFF000000u;
  } else {
    pixel = (pixel ^ colour) | 0xFF000000u;
  }
}

QRect ToQRect(const Rect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return QRect();
  return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

int PixelsPerInch(int dotsPerMeter) {
  if (dotsPerMeter <= 0) return kDefaultPixelsPerInch;
  return static_cast<int>(std::lround(dotsPerMeter * 0.0254));
}

}  // namespace

QtImageContext::QtImageContext(QImage& image)
    : QtImageContext(std::make_shared<QtImageSurface>(&image)) {}

QtImageContext::QtImageContext(std::shared_ptr<QtImageSurface> surface)
    : surface_(std::move(surface)) {}

bool QtImageContext::Begin(QPainter& painter) const {
  QImage* image = surface_->Image();
  if (image == nullptr || image->isNull()) return false;
  if (clip_ && clip_->isEmpty()) return false;
  if (!painter.begin(image)) return false;
  if (clip_) painter.setClipRect(*clip_);
  return true;
}

void QtImageContext::ApplyRasterOp(QPainter& painter) const {
  switch (rasterOp_) {
    case RasterOp::CopyPen:
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    case RasterOp::Not:
      painter.setCompositionMode(QPainter::RasterOp_NotDestination);
      break;
    case RasterOp::XorPen:
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
  }
}

QRect QtImageContext::DrawableArea(const QImage& image) const {
  return clip_ ? clip_->intersected(image.rect()) : image.rect();
}

void QtImageContext::Line(QPoint from, QPoint to) {
  if (pen_.style == PenStyle::Null) return;
  QImage* image = surface_->Image();
  if (image == nullptr || image->isNull()) return;
  if (pen_.width > 1) {
    // Wide pens are solid and round, as the window system draws them.
    QPainter painter;
    if (!Begin(painter)) return;
    ApplyRasterOp(painter);
    QPen pen(ToQColor(pen_.colour), pen_.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(from, to);
    return;
  }
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied) {
    *image = image->convertToFormat(QImage::Format_RGB32);
  }
  ThinLine(*image, DrawableArea(*image), from, to);
}

// The pixels of the line are those nearest to it, one per step along its
// longer axis, from the first pixel up to the end pixel but without it. Only
// the steps inside `area` are visited, so a line reaching far out of the
// picture costs no more than its visible part.
void QtImageContext::ThinLine(QImage& image, const QRect& area, QPoint from, QPoint to) {
  const long long x0 = std::clamp(from.x(), -kFarthest, kFarthest);
  const long long y0 = std::clamp(from.y(), -kFarthest, kFarthest);
  const long long dx = std::clamp(to.x(), -kFarthest, kFarthest) - x0;
  const long long dy = std::clamp(to.y(), -kFarthest, kFarthest) - y0;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  const int startStyle = stylePosition_;
  if (style_.period > 0) {
    stylePosition_ = static_cast<int>((stylePosition_ + steps) % style_.period);
  }
  if (area.isEmpty()) return;

  // a: the longer axis, b: the shorter. The pixels are reckoned from the end
  // with the smaller a, so that a line has the same pixels both ways.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const bool reversed = (xMajor ? dx : dy) < 0;
  const long long da = steps;
  const long long db = xMajor ? std::llabs(dy) : std::llabs(dx);
  const long long aStart = xMajor ? x0 : y0;
  const long long bStart = xMajor ? y0 : x0;
  const long long bDelta = xMajor ? dy : dx;
  const long long a0 = reversed ? aStart - da : aStart;
  const long long b0 = reversed ? bStart + bDelta : bStart;
  const int sb = (reversed ? -bDelta : bDelta) < 0 ? -1 : 1;
  const long long aLo = xMajor ? area.left() : area.top();
  const long long aHi = xMajor ? area.right() : area.bottom();
  const long long bLo = xMajor ? area.top() : area.left();
  const long long bHi = xMajor ? area.bottom() : area.right();

  // Step j from (a0, b0) lies at a0 + j, b0 + sb * m(j) with the nearest
  // offset m(j) = floor((2 j db + da) / 2 da). The end pixel left out is
  // j = steps going forward and j = 0 going back.
  long long jLo = reversed ? 1 : 0;
  long long jHi = reversed ? steps : steps - 1;
  const bool inside = area.contains(static_cast<int>(x0), static_cast<int>(y0)) &&
                      area.contains(static_cast<int>(x0 + dx), static_cast<int>(y0 + dy));
  if (!inside) {
    // Only the steps inside the area; the usual curve segment needs no such
    // reckoning, as both its ends are inside.
    jLo = std::max(jLo, aLo - a0);
    jHi = std::min(jHi, aHi - a0);
    const long long mLo = sb > 0 ? bLo - b0 : b0 - bHi;
    const long long mHi = sb > 0 ? bHi - b0 : b0 - bLo;
    if (mHi < 0 || mLo > db) return;
    if (db > 0) {
      if (mLo > 0) jLo = std::max(jLo, CeilDiv(2 * mLo * da - da, 2 * db));
      if (mHi < db) jHi = std::min(jHi, CeilDiv(2 * (mHi + 1) * da - da, 2 * db) - 1);
    }
    if (jLo > jHi) return;
  }

  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  const QRgb ink = 0xFF000000u | qRgb(static_cast<int>(pen_.colour & 0xFF),
                                      static_cast<int>((pen_.colour >> 8) & 0xFF),
                                      static_cast<int>((pen_.colour >> 16) & 0xFF));
  const QRgb gap = 0xFF000000u | qRgb(static_cast<int>(backgroundColour_ & 0xFF),
                                      static_cast<int>((backgroundColour_ >> 8) & 0xFF),
                                      static_cast<int>((backgroundColour_ >> 16) & 0xFF));
  const bool fillGaps = backgroundMode_ == BackgroundMode::Opaque;
  // m(j) kept as quotient and remainder, stepped without dividing.
  const long long twoDa = 2 * da;
  long long m = 0;
  long long rest = 2 * jLo * db + da;
  if (rest >= twoDa) {
    m = rest < 2 * twoDa ? 1 : rest / twoDa;
    rest -= m * twoDa;
  }
  // Pointer steps for one step along a and one along b.
  const qsizetype stepA = xMajor ? 1 : stride;
  const qsizetype stepB = (xMajor ? stride : 1) * sb;
  const long long aFirst = a0 + jLo;
  const long long bFirst = b0 + sb * m;
  QRgb* pixel = bits + (xMajor ? bFirst * stride + aFirst : aFirst * stride + bFirst);
  const auto walk = [&](auto op, auto styled) {
    for (long long j = jLo; j <= jHi; ++j) {
      if constexpr (decltype(styled)::value) {
        const long long k = reversed ? steps - j : j;  // steps from where the line begins
        if (style_.on[static_cast<std::size_t>((startStyle + k) % style_.period)]) {
          Plot<decltype(op)::value>(*pixel, ink);
        } else if (fillGaps) {
          Plot<decltype(op)::value>(*pixel, gap);
        }
      } else {
        Plot<decltype(op)::value>(*pixel, ink);
      }
      pixel += stepA;
      rest += 2 * db;
      if (rest >= twoDa) {
        rest -= twoDa;
        pixel += stepB;
      }
    }
  };
  // The loop is made for each mode, so that the common solid line decides nothing per pixel.
  const auto walkWith = [&](auto op) {
    if (style_.period > 0) {
      walk(op, std::true_type{});
    } else {
      walk(op, std::false_type{});
    }
  };
  switch (rasterOp_) {
    case RasterOp::CopyPen:
      walkWith(std::integral_constant<RasterOp, RasterOp::CopyPen>{});
      break;
    case RasterOp::Not:
      walkWith(std::integral_constant<RasterOp, RasterOp::Not>{});
      break;
    case RasterOp::XorPen:
      walkWith(std::integral_constant<RasterOp, RasterOp::XorPen>{});
      break;
  }
}

void QtImageContext::SelectPen(const Pen& pen) {
  pen_ = pen;
  style_ = Style{};
  stylePosition_ = 0;
  if (pen.width > 1) return;  // wide pens are solid
  bool on = true;
  for (qreal run : DashPattern(pen.style)) {
    for (int i = 0; i < static_cast<int>(run); ++i)
      style_.on[static_cast<std::size_t>(style_.period++)] = on;
    on = !on;
  }
}

void QtImageContext::SelectBrush(const Brush& brush) { brush_ = brush; }

void QtImageContext::SelectFont(const platform::Font& font) { font_ = ToQFont(font); }

void QtImageContext::SetTextColour(Colour colour) { textColour_ = colour; }

void QtImageContext::SetBackgroundColour(Colour colour) { backgroundColour_ = colour; }

void QtImageContext::SetBackgroundMode(BackgroundMode mode) { backgroundMode_ = mode; }

void QtImageContext::SetRasterOp(RasterOp op) { rasterOp_ = op; }

void QtImageContext::MoveTo(int x, int y) {
  position_ = QPoint(x, y);
  stylePosition_ = 0;
}

void QtImageContext::LineTo(int x, int y) {
  const QPoint to(x, y);
  Line(position_, to);
  position_ = to;
  if (pen_.style != PenStyle::Null) surface_->NotifyDrawn();
}

Point QtImageContext::CurrentPosition() const { return {position_.x(), position_.y()}; }

void QtImageContext::Rectangle(const Rect& rect) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  const bool outlined = pen_.style != PenStyle::Null;
  {
    QPainter painter;
    if (!Begin(painter)) return;
    ApplyRasterOp(painter);
    if (!brush_.hollow) {
      const QRect inside = outlined ? area.adjusted(1, 1, -1, -1) : area;
      if (!inside.isEmpty()) painter.fillRect(inside, ToQColor(brush_.colour));
    }
    if (outlined && (area.width() == 1 || area.height() == 1)) {
      // A rectangle one pixel thick is all outline; its edges would overlap.
      painter.fillRect(area, ToQColor(pen_.colour));
    }
  }
  if (outlined && area.width() > 1 && area.height() > 1) {
    // Each edge leaves out its end pixel, which the next one starts with.
    const int savedStyle = stylePosition_;
    stylePosition_ = 0;
    Line(area.topLeft(), area.topRight());
    Line(area.topRight(), area.bottomRight());
    Line(area.bottomRight(), area.bottomLeft());
    Line(area.bottomLeft(), area.topLeft());
    stylePosition_ = savedStyle;
  }
  surface_->NotifyDrawn();
}

void QtImageContext::FillRect(const Rect& rect, Colour colour) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  painter.fillRect(area, ToQColor(colour));
  surface_->NotifyDrawn();
}

void QtImageContext::InvertRect(const Rect& rect) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.fillRect(area, Qt::black);
  surface_->NotifyDrawn();
}

const QFont& QtImageContext::CurrentFont() {
  if (!font_) font_ = DefaultContextFont();
  return *font_;
}

int QtImageContext::TabbedWidth(const QFontMetrics& metrics, const QString& text) const {
  const int tab = std::max(1, 8 * metrics.averageCharWidth());
  int width = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) width = (width / tab + 1) * tab;
    width += metrics.horizontalAdvance(parts[i]);
  }
  return width;
}

void QtImageContext::DrawTabbed(QPainter& painter, const QFontMetrics& metrics, int x, int baseline,
                                const QString& text) const {
  const int tab = std::max(1, 8 * metrics.averageCharWidth());
  int offset = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) offset = (offset / tab + 1) * tab;
    painter.drawText(x + offset, baseline, parts[i]);
    offset += metrics.horizontalAdvance(parts[i]);
  }
}

void QtImageContext::DrawText(const Rect& rect, std::string_view text, TextAlign align) {
  const QRect box = ToQRect(rect);
  if (box.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  painter.setClipRect(box, Qt::IntersectClip);
  const QFont& font = CurrentFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, surface_->Image());
  const QString q = ToQString(text);
  const int width = metrics.horizontalAdvance(q);
  int x = box.left();
  if (align == TextAlign::Right) x = box.left() + box.width() - width;
  if (align == TextAlign::Centre) x = box.left() + (box.width() - width) / 2;
  if (backgroundMode_ == BackgroundMode::Opaque) {
    painter.fillRect(QRect(x, box.top(), width, metrics.height()), ToQColor(backgroundColour_));
  }
  painter.setPen(ToQColor(textColour_));
  painter.drawText(x, box.top() + metrics.ascent(), q);
  surface_->NotifyDrawn();
}

void QtImageContext::TextOut(int x, int y, std::string_view text) {
  QPainter painter;
  if (!Begin(painter)) return;
  const QFont& font = CurrentFont();
  painter.setFont(font);
  const QFontMetrics metrics(font, surface_->Image());
  const QString q = ToQString(text);
  if (backgroundMode_ == BackgroundMode::Opaque) {
    painter.fillRect(QRect(x, y, TabbedWidth(metrics, q), metrics.height()),
                     ToQColor(backgroundColour_));
  }
  painter.setPen(ToQColor(textColour_));
  DrawTabbed(painter, metrics, x, y + metrics.ascent(), q);
  surface_->NotifyDrawn();
}

Size QtImageContext::TextExtent(std::string_view text) {
  const QFontMetrics metrics(CurrentFont(), surface_->Image());
  return {TabbedWidth(metrics, ToQString(text)), metrics.height()};
}

int QtImageContext::TextHeight() { return QFontMetrics(CurrentFont(), surface_->Image()).height(); }

void QtImageContext::IntersectClipRect(const Rect& rect) {
  const QRect area = ToQRect(rect);
  clip_ = clip_ ? clip_->intersected(area) : area;
}

int QtImageContext::PixelsPerInchX() const {
  const QImage* image = surface_->Image();
  return image ? PixelsPerInch(image->dotsPerMeterX()) : kDefaultPixelsPerInch;
}

int QtImageContext::PixelsPerInchY() const {
  const QImage* image = surface_->Image();
  return image ? PixelsPerInch(image->dotsPerMeterY()) : kDefaultPixelsPerInch;
}

}  // namespace tolvane::platform::qt
