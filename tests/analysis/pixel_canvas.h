#pragma once

#include <cstdlib>
#include <vector>

#include "platform/colour.h"
#include "platform/geometry.h"
#include "support/recording_context.h"

namespace tolvane::testing {

// A picture of the lines a recording context drew: each line from its start
// to one pixel before its end, in the pen's colour or inverting, inside the
// clip in force. The lines are stepped as the usual integer line algorithm
// steps them, so the same line drawn twice covers the same pixels.
class PixelCanvas {
 public:
  PixelCanvas(platform::Size size, platform::Colour background)
      : size_(size), pixels_(static_cast<std::size_t>(size.width * size.height), background) {}

  void Apply(const RecordingContext& dc) {
    for (const RecordedCall& call : dc.Calls()) {
      if (call.op == Op::LineTo) Line(call);
    }
  }

  platform::Colour At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * size_.width + x)];
  }
  friend bool operator==(const PixelCanvas&, const PixelCanvas&) = default;

  // The pixels where two pictures differ.
  std::vector<platform::Point> Differences(const PixelCanvas& other) const {
    std::vector<platform::Point> out;
    for (int y = 0; y < size_.height; ++y) {
      for (int x = 0; x < size_.width; ++x) {
        if (At(x, y) != other.At(x, y)) out.push_back({x, y});
      }
    }
    return out;
  }

 private:
  void Line(const RecordedCall& call) {
    int x = call.from.x, y = call.from.y;
    const int x1 = call.point.x, y1 = call.point.y;
    const int dx = std::abs(x1 - x), sx = x < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y), sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    while (x != x1 || y != y1) {
      Plot(call, x, y);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

  void Plot(const RecordedCall& call, int x, int y) {
    const platform::Rect& clip = call.state.clip;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    if (x < 0 || x >= size_.width || y < 0 || y >= size_.height) return;
    platform::Colour& p = pixels_[static_cast<std::size_t>(y * size_.width + x)];
    switch (call.state.rasterOp) {
      case platform::RasterOp::Not:
        p ^= 0xFFFFFF;
        break;
      case platform::RasterOp::XorPen:
        p ^= call.state.pen.colour;
        break;
      case platform::RasterOp::CopyPen:
        p = call.state.pen.colour;
        break;
    }
  }

  platform::Size size_;
  std::vector<platform::Colour> pixels_;
};

}  // namespace tolvane::testing
