#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/device_context.h"
#include "platform/qt/qt_image_surface.h"

class QPainter;
class QFontMetrics;

namespace tolvane::platform::qt {

// A device context on an RGB32 image with the window system's rules: lines
// leave out their end pixel whatever their direction, rectangles exclude
// right and bottom, styled pens fill their gaps with the background colour
// when the background mode is opaque, and the inverting modes touch every
// pixel of a line once, so drawing twice restores the picture.
//
// One-pixel lines are set pixel by pixel straight into the image (a curve is
// thousands of short LineTo calls, and QPainter's own lines leave out the
// first pixel instead of the last one when they run left or up); everything
// else goes through a QPainter opened for that one operation. Each operation
// is complete on the image when it returns.
class QtImageContext final : public DeviceContext {
 public:
  // Draws on `image`, which must outlive the context.
  explicit QtImageContext(QImage& image);
  // Draws on whatever image `surface` holds at the time of each operation.
  explicit QtImageContext(std::shared_ptr<QtImageSurface> surface);
  ~QtImageContext() override = default;
  QtImageContext(const QtImageContext&) = delete;
  QtImageContext& operator=(const QtImageContext&) = delete;

  void SelectPen(const Pen& pen) override;
  void SelectBrush(const Brush& brush) override;
  void SelectFont(const platform::Font& font) override;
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
  // The pen's pattern, one entry per pixel of a period: on or off.
  struct Style {
    std::array<bool, 32> on{};
    int period = 0;  // 0: solid
  };

  // Opens a painter on the current image with the clip applied; false when
  // there is nothing to draw on or the clip is empty.
  bool Begin(QPainter& painter) const;
  void ApplyRasterOp(QPainter& painter) const;
  // The visible part of the image: clip and image bounds; empty when none.
  QRect DrawableArea(const QImage& image) const;
  // A line of the selected pen from `from` to `to`, end pixel left out.
  void Line(QPoint from, QPoint to);
  void ThinLine(QImage& image, const QRect& area, QPoint from, QPoint to);
  const QFont& CurrentFont();
  int TabbedWidth(const QFontMetrics& metrics, const QString& text) const;
  void DrawTabbed(QPainter& painter, const QFontMetrics& metrics, int x, int baseline,
                  const QString& text) const;

  std::shared_ptr<QtImageSurface> surface_;
  Pen pen_{PenStyle::Solid, 1, 0x000000};
  Style style_;
  int stylePosition_ = 0;  // where the pattern goes on, in pixels
  Brush brush_{0xFFFFFF, false};
  std::optional<QFont> font_;  // made when text is first measured or drawn
  Colour textColour_ = 0x000000;
  Colour backgroundColour_ = 0xFFFFFF;
  BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
  RasterOp rasterOp_ = RasterOp::CopyPen;
  std::optional<QRect> clip_;  // none: the whole image
  QPoint position_;
};

}  // namespace tolvane::platform::qt
