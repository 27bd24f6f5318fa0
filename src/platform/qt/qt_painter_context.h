#pragma once

#include <QFont>
#include <QPolygonF>
#include <functional>

#include "platform/qt/qt_context_base.h"

class QPaintDevice;
class QPainter;
class QPen;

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
class QtPainterContext final : public QtContextBase {
 public:
  // Draws with `painter` (opened on a device of `metrics`'s resolution) and
  // measures text on `metrics`; both must outlive the context.
  QtPainterContext(QPainter& painter, QPaintDevice& metrics);
  ~QtPainterContext() override;

  // Asked before each drawing operation: false leaves it out (a job that was
  // cancelled). The owner uses it to keep its own count of the drawing.
  void SetGate(std::function<bool()> gate) { gate_ = std::move(gate); }
  // Draws the polyline still held; to be called before the painter ends.
  void Flush();

  void SelectFont(const Font& font) override;

  void LineTo(int x, int y) override;

  void Rectangle(const Rect& rect) override;

  int PixelsPerInchX() const override;
  int PixelsPerInchY() const override;

 private:
  // The held polyline is drawn with the state it was made with.
  void LineStateChanging() override { Flush(); }
  void Paint(const std::function<void(QPainter&)>& draw) override;
  const QFont& CurrentFont() override { return font_; }
  const QPaintDevice* MetricsDevice() const override { return &metrics_; }

  // Flushes the polyline, asks the gate and readies the painter with the
  // clip and the raster operation; false when nothing is to be drawn.
  bool Begin();
  QPen LinePen() const;

  QPainter& painter_;
  QPaintDevice& metrics_;
  std::function<bool()> gate_;
  QFont font_;
  QPolygonF polyline_;  // held LineTo points, from the position they started at
};

}  // namespace tolvane::platform::qt
