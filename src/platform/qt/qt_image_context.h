#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/qt_context_base.h"
#include "platform/qt/qt_image_surface.h"

class QPainter;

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
class QtImageContext final : public QtContextBase {
 public:
  // Draws on `image`, which must outlive the context.
  explicit QtImageContext(QImage& image);
  // Draws on whatever image `surface` holds at the time of each operation.
  explicit QtImageContext(std::shared_ptr<QtImageSurface> surface);

  void SelectPen(const Pen& pen) override;
  void SelectFont(const platform::Font& font) override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;

  void Rectangle(const Rect& rect) override;

  int PixelsPerInchX() const override;
  int PixelsPerInchY() const override;

 private:
  // The pen's pattern, one entry per pixel of a period: on or off.
  struct Style {
    std::array<bool, 32> on{};
    int period = 0;  // 0: solid
  };

  void Paint(const std::function<void(QPainter&)>& draw) override;
  const QFont& CurrentFont() override;
  const QPaintDevice* MetricsDevice() const override;

  // Opens a painter on the current image with the clip applied; false when
  // there is nothing to draw on or the clip is empty.
  bool Begin(QPainter& painter) const;
  // The visible part of the image: clip and image bounds; empty when none.
  QRect DrawableArea(const QImage& image) const;
  // A line of the selected pen from `from` to `to`, end pixel left out.
  void Line(QPoint from, QPoint to);
  void ThinLine(QImage& image, const QRect& area, QPoint from, QPoint to);

  std::shared_ptr<QtImageSurface> surface_;
  Style style_;
  int stylePosition_ = 0;      // where the pattern goes on, in pixels
  std::optional<QFont> font_;  // made when text is first measured or drawn
};

}  // namespace tolvane::platform::qt
