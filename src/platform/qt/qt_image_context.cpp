#include "platform/qt/qt_image_context.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_font.h"
#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// A polyline longer than this is drawn in parts, so memory stays bounded.
constexpr std::size_t kMostPendingPoints = 1 << 16;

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
    : surface_(std::move(surface)) {
  surface_->Register(this);
}

QtImageContext::~QtImageContext() {
  Flush();
  surface_->Unregister(this);
}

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

void QtImageContext::StrokePolyline(QPainter& painter, const QPoint* points, int count) const {
  if (pen_.style == PenStyle::Null || count < 2) return;
  painter.setBrush(Qt::NoBrush);
  QPen pen(ToQColor(pen_.colour));
  pen.setCosmetic(true);
  if (pen_.width > 1) {
    // Wide pens are always solid and round, as the window system draws them.
    pen.setWidth(pen_.width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(points, count);
    return;
  }
  // A flat cap on a one-pixel pen leaves out the end pixel of every segment.
  pen.setWidth(0);
  pen.setCapStyle(Qt::FlatCap);
  const QList<qreal> pattern = DashPattern(pen_.style);
  if (pattern.isEmpty()) {
    painter.setPen(pen);
    painter.drawPolyline(points, count);
    return;
  }
  if (backgroundMode_ == BackgroundMode::Opaque) {
    // The gaps are the same pattern turned by one run, so each pixel of the
    // line is touched once, also under the inverting modes.
    QList<qreal> gaps = pattern;
    gaps.append(gaps.takeFirst());
    qreal total = 0;
    for (qreal run : pattern) total += run;
    QPen gapPen = pen;
    gapPen.setColor(ToQColor(backgroundColour_));
    gapPen.setDashPattern(gaps);
    gapPen.setDashOffset(total - pattern.front());
    painter.setPen(gapPen);
    painter.drawPolyline(points, count);
  }
  pen.setDashPattern(pattern);
  painter.setPen(pen);
  painter.drawPolyline(points, count);
}

void QtImageContext::Flush() {
  if (pending_.size() >= 2) {
    QPainter painter;
    if (Begin(painter)) {
      ApplyRasterOp(painter);
      StrokePolyline(painter, pending_.data(), static_cast<int>(pending_.size()));
    }
  }
  pending_.clear();
}

void QtImageContext::SelectPen(const Pen& pen) {
  if (pen == pen_) return;
  Flush();
  pen_ = pen;
}

void QtImageContext::SelectBrush(const Brush& brush) { brush_ = brush; }

void QtImageContext::SelectFont(const LogFont& font) { font_ = FontFromLogFont(font); }

void QtImageContext::SetTextColour(Colour colour) { textColour_ = colour; }

void QtImageContext::SetBackgroundColour(Colour colour) {
  if (colour == backgroundColour_) return;
  Flush();
  backgroundColour_ = colour;
}

void QtImageContext::SetBackgroundMode(BackgroundMode mode) {
  if (mode == backgroundMode_) return;
  Flush();
  backgroundMode_ = mode;
}

void QtImageContext::SetRasterOp(RasterOp op) {
  if (op == rasterOp_) return;
  Flush();
  rasterOp_ = op;
}

void QtImageContext::MoveTo(int x, int y) {
  Flush();
  position_ = QPoint(x, y);
}

void QtImageContext::LineTo(int x, int y) {
  const QPoint to(x, y);
  if (pen_.style != PenStyle::Null) {
    if (pending_.empty()) {
      pending_.push_back(position_);
      surface_->NotifyDrawn();
    }
    pending_.push_back(to);
  }
  position_ = to;
  if (pending_.size() >= kMostPendingPoints) Flush();
}

Point QtImageContext::CurrentPosition() const { return {position_.x(), position_.y()}; }

void QtImageContext::Rectangle(const Rect& rect) {
  Flush();
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  ApplyRasterOp(painter);
  const bool outlined = pen_.style != PenStyle::Null;
  if (!brush_.hollow) {
    const QRect inside = outlined ? area.adjusted(1, 1, -1, -1) : area;
    if (!inside.isEmpty()) painter.fillRect(inside, ToQColor(brush_.colour));
  }
  if (outlined) {
    const QPoint corners[] = {area.topLeft(), area.topRight(), area.bottomRight(),
                              area.bottomLeft(), area.topLeft()};
    if (area.width() == 1 || area.height() == 1) {
      // A line one pixel thick: filled so that no pixel is left out or hit twice.
      painter.fillRect(area, ToQColor(pen_.colour));
    } else {
      StrokePolyline(painter, corners, 5);
    }
  }
  surface_->NotifyDrawn();
}

void QtImageContext::FillRect(const Rect& rect, Colour colour) {
  Flush();
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  painter.fillRect(area, ToQColor(colour));
  surface_->NotifyDrawn();
}

void QtImageContext::InvertRect(const Rect& rect) {
  Flush();
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.fillRect(area, Qt::black);
  surface_->NotifyDrawn();
}

const QFont& QtImageContext::Font() {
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

void QtImageContext::DrawTabbed(QPainter& painter, const QFontMetrics& metrics, int x,
                                int baseline, const QString& text) const {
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
  Flush();
  const QRect box = ToQRect(rect);
  if (box.isEmpty()) return;
  QPainter painter;
  if (!Begin(painter)) return;
  painter.setClipRect(box, Qt::IntersectClip);
  const QFont& font = Font();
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
  Flush();
  QPainter painter;
  if (!Begin(painter)) return;
  const QFont& font = Font();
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
  const QFontMetrics metrics(Font(), surface_->Image());
  return {TabbedWidth(metrics, ToQString(text)), metrics.height()};
}

int QtImageContext::TextHeight() { return QFontMetrics(Font(), surface_->Image()).height(); }

void QtImageContext::IntersectClipRect(const Rect& rect) {
  Flush();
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
