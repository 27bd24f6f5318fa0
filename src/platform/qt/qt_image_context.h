#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/device_context.h"
#include "platform/qt/qt_image_surface.h"

class QPainter;
class QFontMetrics;

namespace tolvane::platform::qt {

// A device context on an RGB32 image, drawing through QPainter with the
// window system's rules: lines leave out their end pixel, rectangles exclude
// right and bottom, styled pens fill their gaps with the background colour
// when the background mode is opaque.
//
// A curve is thousands of LineTo calls in a row; they are gathered into one
// polyline and drawn when any other operation comes, on Flush, or when the
// context is released.
class QtImageContext final : public DeviceContext {
 public:
  // Draws on `image`, which must outlive the context.
  explicit QtImageContext(QImage& image);
  // Draws on whatever image `surface` holds at the time of each operation.
  explicit QtImageContext(std::shared_ptr<QtImageSurface> surface);
  ~QtImageContext() override;
  QtImageContext(const QtImageContext&) = delete;
  QtImageContext& operator=(const QtImageContext&) = delete;

  // Draws the lines gathered so far.
  void Flush();

  void SelectPen(const Pen& pen) override;
  void SelectBrush(const Brush& brush) override;
  void SelectFont(const LogFont& font) override;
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
  // Opens a painter on the current image with the clip applied; false when
  // there is nothing to draw on or the clip is empty.
  bool Begin(QPainter& painter) const;
  void ApplyRasterOp(QPainter& painter) const;
  // The pen's line through `points`, its gaps filled when that is asked for.
  void StrokePolyline(QPainter& painter, const QPoint* points, int count) const;
  const QFont& Font();
  // Width of `text` with its tabs expanded from `origin`.
  int TabbedWidth(const QFontMetrics& metrics, const QString& text) const;
  void DrawTabbed(QPainter& painter, const QFontMetrics& metrics, int x, int baseline,
                  const QString& text) const;

  std::shared_ptr<QtImageSurface> surface_;
  Pen pen_{PenStyle::Solid, 1, 0x000000};
  Brush brush_{0xFFFFFF, false};
  std::optional<QFont> font_;  // made when text is first drawn
  Colour textColour_ = 0x000000;
  Colour backgroundColour_ = 0xFFFFFF;
  BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
  RasterOp rasterOp_ = RasterOp::CopyPen;
  std::optional<QRect> clip_;  // none: the whole image
  QPoint position_;
  std::vector<QPoint> pending_;  // the open polyline, from its first point
};

}  // namespace tolvane::platform::qt
