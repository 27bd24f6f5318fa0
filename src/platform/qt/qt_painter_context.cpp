#include "platform/qt/qt_painter_context.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_font.h"
#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// The pen runs through pixel centres.
QPointF Centre(QPoint p) { return QPointF(p.x() + 0.5, p.y() + 0.5); }

QRect ToQRect(const Rect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return QRect();
  return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// On and off runs of the window system's styled pens, in pixels.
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

// The font for `font` on `device`; the default size there is 12 points, as
// on a printer.
QFont FontOnDevice(Font font, const QPaintDevice& device) {
  if (font.height == 0) font.height = -std::max(1, device.logicalDpiY() / 6);
  return ToQFont(font);
}

}  // namespace

QtPainterContext::QtPainterContext(QPainter& painter, QPaintDevice& metrics)
    : painter_(painter), metrics_(metrics), font_(FontOnDevice(Font{}, metrics)) {}

QtPainterContext::~QtPainterContext() { Flush(); }

QPen QtPainterContext::LinePen() const {
  QPen pen(ToQColor(pen_.colour), std::max(1, pen_.width), Qt::SolidLine,
           pen_.width > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
  const QList<qreal> dashes = DashPattern(pen_.style);
  if (!dashes.isEmpty() && pen_.width <= 1) pen.setDashPattern(dashes);
  return pen;
}

void QtPainterContext::Flush() {
  if (polyline_.size() < 2) {
    polyline_.clear();
    return;
  }
  const QPolygonF points = std::move(polyline_);
  polyline_.clear();
  if (!painter_.isActive()) return;
  painter_.setClipRect(clip_ ? *clip_ : QRect(), clip_ ? Qt::ReplaceClip : Qt::NoClip);
  painter_.setPen(LinePen());
  painter_.setBrush(Qt::NoBrush);
  painter_.setBackgroundMode(backgroundMode_ == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                       : Qt::TransparentMode);
  painter_.setBackground(ToQColor(backgroundColour_));
  painter_.drawPolyline(points);
}

bool QtPainterContext::Begin() {
  Flush();
  if (gate_ && !gate_()) return false;
  if (!painter_.isActive()) return false;
  if (clip_ && clip_->isEmpty()) return false;
  painter_.setClipRect(clip_ ? *clip_ : QRect(), clip_ ? Qt::ReplaceClip : Qt::NoClip);
  QPaintEngine* engine = painter_.paintEngine();
  const bool rasterOps = engine && engine->hasFeature(QPaintEngine::RasterOpModes);
  if (rasterOps && rasterOp_ == RasterOp::Not) {
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  } else if (rasterOps && rasterOp_ == RasterOp::XorPen) {
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  } else {
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  return true;
}

void QtPainterContext::SelectPen(const Pen& pen) {
  Flush();
  pen_ = pen;
}

void QtPainterContext::SelectBrush(const Brush& brush) { brush_ = brush; }

void QtPainterContext::SelectFont(const Font& font) { font_ = FontOnDevice(font, metrics_); }

void QtPainterContext::SetTextColour(Colour colour) { textColour_ = colour; }

void QtPainterContext::SetBackgroundColour(Colour colour) {
  Flush();
  backgroundColour_ = colour;
}

void QtPainterContext::SetBackgroundMode(BackgroundMode mode) {
  Flush();
  backgroundMode_ = mode;
}

void QtPainterContext::SetRasterOp(RasterOp op) {
  Flush();
  rasterOp_ = op;
}

void QtPainterContext::MoveTo(int x, int y) {
  Flush();
  position_ = QPoint(x, y);
}

void QtPainterContext::LineTo(int x, int y) {
  const QPoint to(x, y);
  if (pen_.style != PenStyle::Null && rasterOp_ == RasterOp::CopyPen) {
    if (polyline_.isEmpty()) {
      // A new polyline: the gate is asked once for it, and again for each
      // point it grows by, so that a long curve still counts as drawing.
      if ((!gate_ || gate_()) && painter_.isActive()) {
        polyline_ << Centre(position_) << Centre(to);
      }
    } else if (!gate_ || gate_()) {
      polyline_ << Centre(to);
    }
  } else if (pen_.style != PenStyle::Null && Begin()) {
    painter_.setPen(LinePen());
    painter_.drawLine(Centre(position_), Centre(to));
  }
  position_ = to;
}

Point QtPainterContext::CurrentPosition() const { return {position_.x(), position_.y()}; }

void QtPainterContext::Rectangle(const Rect& rect) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty() || !Begin()) return;
  const bool outlined = pen_.style != PenStyle::Null;
  if (!brush_.hollow) {
    painter_.fillRect(outlined ? QRectF(area).adjusted(1, 1, -1, -1) : QRectF(area),
                      ToQColor(brush_.colour));
  }
  if (outlined) {
    painter_.setPen(LinePen());
    painter_.setBrush(Qt::NoBrush);
    // The outline lies inside the rectangle, on its first and last pixels.
    painter_.drawRect(
        QRectF(area.left() + 0.5, area.top() + 0.5, area.width() - 1.0, area.height() - 1.0));
  }
}

void QtPainterContext::FillRect(const Rect& rect, Colour colour) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty() || !Begin()) return;
  painter_.fillRect(area, ToQColor(colour));
}

void QtPainterContext::InvertRect(const Rect& rect) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty() || !Begin()) return;
  QPaintEngine* engine = painter_.paintEngine();
  if (!engine || !engine->hasFeature(QPaintEngine::RasterOpModes)) return;
  painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter_.fillRect(area, Qt::black);
}

QFontMetrics QtPainterContext::Metrics() const { return QFontMetrics(font_, &metrics_); }

int QtPainterContext::TabbedWidth(const QFontMetrics& metrics, const QString& text) const {
  const int tab = std::max(1, 8 * metrics.averageCharWidth());
  int width = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) width = (width / tab + 1) * tab;
    width += metrics.horizontalAdvance(parts[i]);
  }
  return width;
}

void QtPainterContext::DrawText(const Rect& rect, std::string_view text, TextAlign align) {
  const QRect box = ToQRect(rect);
  if (box.isEmpty() || !Begin()) return;
  painter_.setClipRect(box, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  const QFontMetrics metrics = Metrics();
  const QString q = ToQString(text);
  const int width = metrics.horizontalAdvance(q);
  int x = box.left();
  if (align == TextAlign::Right) x = box.left() + box.width() - width;
  if (align == TextAlign::Centre) x = box.left() + (box.width() - width) / 2;
  if (backgroundMode_ == BackgroundMode::Opaque) {
    painter_.fillRect(QRect(x, box.top(), width, metrics.height()), ToQColor(backgroundColour_));
  }
  painter_.setFont(font_);
  painter_.setPen(ToQColor(textColour_));
  painter_.drawText(QPoint(x, box.top() + metrics.ascent()), q);
}

void QtPainterContext::TextOut(int x, int y, std::string_view text) {
  if (!Begin()) return;
  const QFontMetrics metrics = Metrics();
  const QString q = ToQString(text);
  if (backgroundMode_ == BackgroundMode::Opaque) {
    painter_.fillRect(QRect(x, y, TabbedWidth(metrics, q), metrics.height()),
                      ToQColor(backgroundColour_));
  }
  painter_.setFont(font_);
  painter_.setPen(ToQColor(textColour_));
  const int tab = std::max(1, 8 * metrics.averageCharWidth());
  int offset = 0;
  const QStringList parts = q.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) offset = (offset / tab + 1) * tab;
    painter_.drawText(QPoint(x + offset, y + metrics.ascent()), parts[i]);
    offset += metrics.horizontalAdvance(parts[i]);
  }
}

Size QtPainterContext::TextExtent(std::string_view text) {
  const QFontMetrics metrics = Metrics();
  return {TabbedWidth(metrics, ToQString(text)), metrics.height()};
}

int QtPainterContext::TextHeight() { return Metrics().height(); }

void QtPainterContext::IntersectClipRect(const Rect& rect) {
  Flush();
  const QRect area = ToQRect(rect);
  clip_ = clip_ ? clip_->intersected(area) : area;
}

int QtPainterContext::PixelsPerInchX() const { return metrics_.logicalDpiX(); }

int QtPainterContext::PixelsPerInchY() const { return metrics_.logicalDpiY(); }

}  // namespace tolvane::platform::qt
