#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_context.h"
#include "platform/geometry.h"

namespace tolvane::testing {

using platform::Colour;

// Every call of the device context that changes its state or draws.
enum class Op {
  SelectPen,
  SelectBrush,
  SelectFont,
  SetTextColour,
  SetBackgroundColour,
  SetBackgroundMode,
  SetRasterOp,
  MoveTo,
  LineTo,
  Rectangle,
  FillRect,
  InvertRect,
  DrawText,
  TextOut,
  IntersectClipRect,
};

std::string_view OpName(Op op);

// What a context has in force; the defaults are those of a fresh window
// system context.
struct ContextState {
  platform::Pen pen{platform::PenStyle::Solid, 1, 0x000000};
  platform::Brush brush{0xFFFFFF, false};
  std::optional<platform::Font> font;  // none: the default font
  Colour textColour = 0x000000;
  Colour backgroundColour = 0xFFFFFF;
  platform::BackgroundMode backgroundMode = platform::BackgroundMode::Opaque;
  platform::RasterOp rasterOp = platform::RasterOp::CopyPen;
  platform::Point position;
  platform::Rect clip;  // the whole surface until narrowed
};

// One recorded call. Only the fields that belong to its operation are set.
struct RecordedCall {
  Op op = Op::MoveTo;
  platform::Point point;  // MoveTo and LineTo: the target; TextOut: the origin
  platform::Point from;   // LineTo: the current position the line starts at
  platform::Rect rect;    // Rectangle, FillRect, InvertRect, DrawText, IntersectClipRect
  platform::Pen pen;      // SelectPen
  platform::Brush brush;  // SelectBrush
  Colour colour = 0;      // SetTextColour, SetBackgroundColour, FillRect
  std::string text;       // DrawText, TextOut; SelectFont: the face name
  platform::TextAlign align = platform::TextAlign::Left;             // DrawText
  platform::BackgroundMode mode = platform::BackgroundMode::Opaque;  // SetBackgroundMode
  platform::RasterOp rasterOp = platform::RasterOp::CopyPen;         // SetRasterOp
  ContextState state;  // in force once the call took effect: what a drawing was drawn with
  std::string str;     // readable form, e.g. "LineTo(152,455)"
};

// A device context for tests that draws nothing and records every call that
// changes its state or draws, in order, with the state in force. Queries
// (text metrics, pixels per inch, current position) are answered from fixed
// metrics and are not recorded.
class RecordingContext final : public platform::DeviceContext {
 public:
  explicit RecordingContext(platform::Size surface = {1280, 800});

  void SelectPen(const platform::Pen& pen) override;
  void SelectBrush(const platform::Brush& brush) override;
  void SelectFont(const platform::Font& font) override;
  void SetTextColour(Colour colour) override;
  void SetBackgroundColour(Colour colour) override;
  void SetBackgroundMode(platform::BackgroundMode mode) override;
  void SetRasterOp(platform::RasterOp op) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  platform::Point CurrentPosition() const override { return state_.position; }
  void Rectangle(const platform::Rect& rect) override;
  void FillRect(const platform::Rect& rect, Colour colour) override;
  void InvertRect(const platform::Rect& rect) override;
  void DrawText(const platform::Rect& rect, std::string_view text,
                platform::TextAlign align) override;
  void TextOut(int x, int y, std::string_view text) override;
  // Each character is CharWidth wide and every line LineHeight high.
  platform::Size TextExtent(std::string_view text) override;
  int TextHeight() override { return LineHeight; }
  void IntersectClipRect(const platform::Rect& rect) override;
  int PixelsPerInchX() const override { return PixelsPerInch; }
  int PixelsPerInchY() const override { return PixelsPerInch; }

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  std::vector<RecordedCall> CallsOf(Op op) const;
  std::vector<std::string> Strings() const;
  // One call per line, for failure messages.
  std::string Transcript() const;
  // Forgets the calls; the state stays.
  void ClearCalls() { calls_.clear(); }
  const ContextState& State() const { return state_; }

  int CharWidth = 8;
  int LineHeight = 16;
  int PixelsPerInch = 96;

 private:
  RecordedCall& Record(Op op, std::string str);

  ContextState state_;
  std::vector<RecordedCall> calls_;
};

// Readable forms used in the recorded strings.
std::string ToString(const platform::Rect& rect);
std::string ToString(const platform::Pen& pen);
std::string ColourString(Colour colour);

}  // namespace tolvane::testing
