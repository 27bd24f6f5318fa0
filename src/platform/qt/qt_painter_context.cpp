/*
 * Turns device context calls into QPainter drawing, holding consecutive lines back as one growing
 * polyline. Other drawing passes through Begin, which sends the polyline out first, so the page
 * keeps the order of the calls. Flush reads the pen, clip and background as they are when it runs,
 * so it has to happen before any of them changes.
 */
#include "platform/qt/qt_painter_context.h"

#include <QPaintDevice>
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

// The font for `font` on `device`; the default size there is 12 points, as
// on a printer.
QFont FontOnDevice(Font font, const QPaintDevice& device) {
  // Twelve points are a sixth of an inch: at 600 dots per inch the height becomes -100.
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
  // Only thin pens get the dash pattern; a styled pen wider than 1 is drawn solid.
  if (!dashes.isEmpty() && pen_.width <= 1) pen.setDashPattern(dashes);
  return pen;
}

void QtPainterContext::Flush() {
  if (polyline_.size() < 2) {
    polyline_.clear();
    return;
  }
  // The points are taken out before the painter is checked, so an inactive painter drops them
  // instead of leaving them for a later document.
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
  // Held lines passed the gate when they were added, so they go out even if it now refuses.
  Flush();
  if (gate_ && !gate_()) return false;
  if (!painter_.isActive()) return false;
  if (clip_ && clip_->isEmpty()) return false;
  painter_.setClipRect(clip_ ? *clip_ : QRect(), clip_ ? Qt::ReplaceClip : Qt::NoClip);
  ApplyRasterOp(painter_);
  return true;
}

void QtPainterContext::Paint(const std::function<void(QPainter&)>& draw) {
  if (Begin()) draw(painter_);
}

// No flush is needed, as the held lines do not depend on the font.
void QtPainterContext::SelectFont(const Font& font) { font_ = FontOnDevice(font, metrics_); }

void QtPainterContext::LineTo(int x, int y) {
  const QPoint to(x, y);
  // Only copying lines are held: Flush does not set a raster operation, so lines in other modes
  // are drawn at once through Begin, which does.
  if (pen_.style != PenStyle::Null && rasterOp_ == RasterOp::CopyPen) {
    if (polyline_.isEmpty()) {
      // A new polyline: the gate is asked once for it, and again for each
      // point it grows by, so that a long curve still counts as drawing.
      if ((!gate_ || gate_()) && painter_.isActive()) {
        // From position (0, 0), LineTo(10, 0) and LineTo(10, 5) leave three points held: (0.5,
        // 0.5), (10.5, 0.5) and (10.5, 5.5).
        polyline_ << Centre(position_) << Centre(to);
      }
    } else if (!gate_ || gate_()) {
      polyline_ << Centre(to);
    }
  } else if (pen_.style != PenStyle::Null && Begin()) {
    painter_.setPen(LinePen());
    painter_.drawLine(Centre(position_), Centre(to));
  }
  // The position moves even when nothing was drawn, so the next line starts in the right place.
  position_ = to;
}

void QtPainterContext::Rectangle(const Rect& rect) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty() || !Begin()) return;
  const bool outlined = pen_.style != PenStyle::Null;
  if (!brush_.hollow) {
    // For an area at x 10 with width 20, the outlined fill spans 11 to 29 and the outline runs
    // from 10.5 to 29.5.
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

int QtPainterContext::PixelsPerInchX() const { return metrics_.logicalDpiX(); }

int QtPainterContext::PixelsPerInchY() const { return metrics_.logicalDpiY(); }

}  // namespace tolvane::platform::qt
