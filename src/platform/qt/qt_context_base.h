#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/device_context.h"

class QFont;
class QPaintDevice;
class QPainter;

namespace tolvane::platform::qt {

// On and off runs in pixels of the window system's one-pixel styled pens;
// empty for the solid and the null pen.
QList<qreal> DashPattern(PenStyle style);

// `rect` as a Qt rectangle; empty when it has no area.
QRect ToQRect(const Rect& rect);

// What the device contexts over Qt share: the state kept between calls, the
// rectangle fills and inversions, and text. Text is measured with the
// selected font on the context's device, its tabs expand every 8 average
// characters, and it is drawn on the background colour when the mode is
// opaque. Lines, rectangles, fonts and the device are each context's own.
class QtContextBase : public DeviceContext {
 public:
  QtContextBase(const QtContextBase&) = delete;
  QtContextBase& operator=(const QtContextBase&) = delete;

  void SelectPen(const Pen& pen) override;
  void SelectBrush(const Brush& brush) override;
  void SetTextColour(Colour colour) override;
  void SetBackgroundColour(Colour colour) override;
  void SetBackgroundMode(BackgroundMode mode) override;
  void SetRasterOp(RasterOp op) override;

  void MoveTo(int x, int y) override;
  Point CurrentPosition() const override;

  void FillRect(const Rect& rect, Colour colour) override;
  void InvertRect(const Rect& rect) override;

  void DrawText(const Rect& rect, std::string_view text, TextAlign align) override;
  void TextOut(int x, int y, std::string_view text) override;
  Size TextExtent(std::string_view text) override;
  int TextHeight() override;

  void IntersectClipRect(const Rect& rect) override;

 protected:
  QtContextBase() = default;

  // Called before a change of what lines are drawn with: the pen, the
  // background colour and mode, the raster operation, the position or the
  // clip.
  virtual void LineStateChanging() {}
  // Runs `draw` with a painter readied for this one operation: the clip
  // applied, and the raster operation where the context applies it to all it
  // draws. Does not run it when there is nothing to draw on.
  virtual void Paint(const std::function<void(QPainter&)>& draw) = 0;
  // The selected font, or the context's default one.
  virtual const QFont& CurrentFont() = 0;
  // The device that text is measured on; nullptr: the screen.
  virtual const QPaintDevice* MetricsDevice() const = 0;

  // Puts the raster operation into force on `painter`, where its device can
  // combine with what is drawn; elsewhere the pen just covers it.
  void ApplyRasterOp(QPainter& painter) const;

  Pen pen_{PenStyle::Solid, 1, 0x000000};
  Brush brush_{0xFFFFFF, false};
  Colour textColour_ = 0x000000;
  Colour backgroundColour_ = 0xFFFFFF;
  BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
  RasterOp rasterOp_ = RasterOp::CopyPen;
  std::optional<QRect> clip_;  // none: the whole device
  QPoint position_;
};

}  // namespace tolvane::platform::qt
