#include "platform/qt/qt_context_base.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {

namespace {

// Whether the device behind `painter` combines with what is already drawn:
// the raster engine of an image does, a PDF page does not.
bool HasRasterOps(QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->hasFeature(QPaintEngine::RasterOpModes);
}

// Tab stops every 8 average characters.
int TabWidth(const QFontMetrics& metrics) { return std::max(1, 8 * metrics.averageCharWidth()); }

int TabbedWidth(const QFontMetrics& metrics, const QString& text) {
  const int tab = TabWidth(metrics);
  int width = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) width = (width / tab + 1) * tab;
    width += metrics.horizontalAdvance(parts[i]);
  }
  return width;
}

void DrawTabbed(QPainter& painter, const QFontMetrics& metrics, int x, int baseline,
                const QString& text) {
  const int tab = TabWidth(metrics);
  int offset = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) offset = (offset / tab + 1) * tab;
    painter.drawText(x + offset, baseline, parts[i]);
    offset += metrics.horizontalAdvance(parts[i]);
  }
}

}  // namespace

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

void QtContextBase::ApplyRasterOp(QPainter& painter) const {
  const bool rasterOps = HasRasterOps(painter);
  if (rasterOps && rasterOp_ == RasterOp::Not) {
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  } else if (rasterOps && rasterOp_ == RasterOp::XorPen) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  } else {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

void QtContextBase::SelectPen(const Pen& pen) {
  LineStateChanging();
  pen_ = pen;
}

void QtContextBase::SelectBrush(const Brush& brush) { brush_ = brush; }

void QtContextBase::SetTextColour(Colour colour) { textColour_ = colour; }

void QtContextBase::SetBackgroundColour(Colour colour) {
  LineStateChanging();
  backgroundColour_ = colour;
}

void QtContextBase::SetBackgroundMode(BackgroundMode mode) {
  LineStateChanging();
  backgroundMode_ = mode;
}

void QtContextBase::SetRasterOp(RasterOp op) {
  LineStateChanging();
  rasterOp_ = op;
}

void QtContextBase::MoveTo(int x, int y) {
  LineStateChanging();
  position_ = QPoint(x, y);
}

Point QtContextBase::CurrentPosition() const { return {position_.x(), position_.y()}; }

void QtContextBase::FillRect(const Rect& rect, Colour colour) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  Paint([&](QPainter& painter) { painter.fillRect(area, ToQColor(colour)); });
}

void QtContextBase::InvertRect(const Rect& rect) {
  const QRect area = ToQRect(rect);
  if (area.isEmpty()) return;
  Paint([&](QPainter& painter) {
    if (!HasRasterOps(painter)) return;
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(area, Qt::black);
  });
}

void QtContextBase::DrawText(const Rect& rect, std::string_view text, TextAlign align) {
  const QRect box = ToQRect(rect);
  if (box.isEmpty()) return;
  Paint([&](QPainter& painter) {
    painter.setClipRect(box, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QFont& font = CurrentFont();
    const QFontMetrics metrics(font, MetricsDevice());
    const QString q = ToQString(text);
    const int width = metrics.horizontalAdvance(q);
    int x = box.left();
    if (align == TextAlign::Right) x = box.left() + box.width() - width;
    if (align == TextAlign::Centre) x = box.left() + (box.width() - width) / 2;
    if (backgroundMode_ == BackgroundMode::Opaque) {
      painter.fillRect(QRect(x, box.top(), width, metrics.height()), ToQColor(backgroundColour_));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(textColour_));
    painter.drawText(x, box.top() + metrics.ascent(), q);
  });
}

void QtContextBase::TextOut(int x, int y, std::string_view text) {
  Paint([&](QPainter& painter) {
    const QFont& font = CurrentFont();
    const QFontMetrics metrics(font, MetricsDevice());
    const QString q = ToQString(text);
    if (backgroundMode_ == BackgroundMode::Opaque) {
      painter.fillRect(QRect(x, y, TabbedWidth(metrics, q), metrics.height()),
                       ToQColor(backgroundColour_));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(textColour_));
    DrawTabbed(painter, metrics, x, y + metrics.ascent(), q);
  });
}

Size QtContextBase::TextExtent(std::string_view text) {
  const QFontMetrics metrics(CurrentFont(), MetricsDevice());
  return {TabbedWidth(metrics, ToQString(text)), metrics.height()};
}

int QtContextBase::TextHeight() { return QFontMetrics(CurrentFont(), MetricsDevice()).height(); }

void QtContextBase::IntersectClipRect(const Rect& rect) {
  LineStateChanging();
  const QRect area = ToQRect(rect);
  clip_ = clip_ ? clip_->intersected(area) : area;
}

}  // namespace tolvane::platform::qt
