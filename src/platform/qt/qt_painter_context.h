#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRect>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/device_context.h"

class QFontMetrics;
class QPaintDevice;
class QPainter;

namespace tolvane::platform::qt {

// A device context over a QPainter, for paint devices that keep what is drawn
// as vectors: a printer page or a PDF file. Lines, rectangles and text stay
// lines, rectangles and text, so the page is sharp at any zoom. A line of
// width 1 is one device pixel wide and runs through the centres of the pixels
// it joins. Consecutive LineTo calls with nothing else between them go out as
// one polyline with proper joins.
//
// The painter may be inactive (a document not yet, or no longer, open): then
// nothing is drawn, but the state is kept and text is measured all the same,
// on `metrics`. The raster operations that invert take effect only where the
// device supports them.
class QtPainterContext final : public DeviceContext {
 public:
  // Draws with `painter` (opened on a device of `metrics`'s resolution) and
  // measures text on `metrics`; both must outlive the context.
  QtPainterContext(QPainter& painter, QPaintDevice& metrics);
  ~QtPainterContext() override;
  QtPainterContext(const QtPainterContext&) = delete;
  QtPainterContext& operator=(const QtPainterContext&) = delete;

  // Asked before each drawing operation: false leaves it out (a job that was
  // cancelled). The owner uses it to keep its own count of the drawing.
  void SetGate(std::function<bool()> gate) { gate_ = std::move(gate); }
  // Draws the polyline still held; to be called before the painter ends.
  void Flush();

  void SelectPen(const Pen& pen) override;
  void SelectBrush(const Brush& brush) override;
  void SelectFont(const Font& font) override;
  void SetTextColour(Colour colour) override;
  void SetBackgroundColour(Colour colour) override;
  void SetBackgroundMode(BackgroundMode mode) override;
  void SetRasterOp(RasterOp op) override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  Point CurrentPosition() const override;

  void Rectangle(const Rect& rect) override;
  void FillRect(const Rect& rect, Colour colour) override;
  void InvertRect(const Rect& rect) override;

  void DrawText(const Rect& rect, std::string_view text, TextAlign align) override;
  void TextOut(int x, int y, std::string_view text) override;
  Size TextExtent(std::string_view text) override;
  int TextHeight() override;

  void IntersectClipRect(const Rect& rect) override;

  int PixelsPerInchX() const override;
  int PixelsPerInchY() const override;

 private:
  // Flushes the polyline, asks the gate and readies the painter with the
  // clip and the raster operation; false when nothing is to be drawn.
  bool Begin();
  QPen LinePen() const;
  QFontMetrics Metrics() const;
  int TabbedWidth(const QFontMetrics& metrics, const QString& text) const;

  QPainter& painter_;
  QPaintDevice& metrics_;
  std::function<bool()> gate_;
  Pen pen_{PenStyle::Solid, 1, 0x000000};
  Brush brush_{0xFFFFFF, false};
  QFont font_;
  Colour textColour_ = 0x000000;
  Colour backgroundColour_ = 0xFFFFFF;
  BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
  RasterOp rasterOp_ = RasterOp::CopyPen;
  std::optional<QRect> clip_;  // none: the whole page
  QPoint position_;
  QPolygonF polyline_;  // held LineTo points, from the position they started at
};

}  // namespace tolvane::platform::qt
