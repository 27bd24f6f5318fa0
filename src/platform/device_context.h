#pragma once

#include <string_view>

#include "platform/colour.h"
#include "platform/geometry.h"

namespace tolvane::platform {

// Pen line styles with the window system's codes (the graph settings store them).
enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;
  Colour colour = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
  Colour colour = 0xFFFFFF;
  bool hollow = false;  // draws no fill
  friend bool operator==(const Brush&, const Brush&) = default;
};

// How a pen combines with what is already drawn.
enum class RasterOp {
  CopyPen,  // the pen's colour replaces the pixels
  Not,      // the pixels are inverted, the pen's colour is ignored
  XorPen,   // the pixels are combined by exclusive or with the pen's colour
};

enum class TextAlign { Left, Right, Centre };

enum class BackgroundMode { Opaque, Transparent };

// A surface to draw on: the main window's backing image, a printer page, or
// in tests a recording of the calls. Coordinates are pixels of the surface.
// The pen, brush, font, colours, current position, raster operation and clip
// are the context's state, kept until changed or the context is released
// (destroyed).
class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  virtual void SelectPen(const Pen& pen) = 0;
  virtual void SelectBrush(const Brush& brush) = 0;
  // The default font is in force until one is selected; the font's height is
  // in this surface's pixels (see Font).
  virtual void SelectFont(const Font& font) = 0;
  virtual void SetTextColour(Colour colour) = 0;
  virtual void SetBackgroundColour(Colour colour) = 0;  // text background, gaps of styled pens
  virtual void SetBackgroundMode(BackgroundMode mode) = 0;
  virtual void SetRasterOp(RasterOp op) = 0;

  virtual void MoveTo(int x, int y) = 0;
  // A line from the current position to (x, y) with the selected pen; the end
  // pixel is not drawn, and (x, y) becomes the current position.
  virtual void LineTo(int x, int y) = 0;
  virtual Point CurrentPosition() const = 0;

  // Outlined with the pen and filled with the brush; right and bottom are
  // outside the rectangle.
  virtual void Rectangle(const Rect& rect) = 0;
  virtual void FillRect(const Rect& rect, Colour colour) = 0;
  virtual void InvertRect(const Rect& rect) = 0;

  // One line of text in `rect`, aligned, clipped to the rectangle. Drawn with
  // the background colour behind it when the mode is opaque.
  virtual void DrawText(const Rect& rect, std::string_view text, TextAlign align) = 0;
  // Text from (x, y) at its top-left corner; tabs expand to the tab stops given
  // in pixels (every 8 average characters when none are given).
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual Size TextExtent(std::string_view text) = 0;
  virtual int TextHeight() = 0;

  // Narrows the clip region to its intersection with `rect`.
  virtual void IntersectClipRect(const Rect& rect) = 0;

  virtual int PixelsPerInchX() const = 0;
  virtual int PixelsPerInchY() const = 0;
};

}  // namespace tolvane::platform
