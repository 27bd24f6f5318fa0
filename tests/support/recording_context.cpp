#include "support/recording_context.h"

#include <algorithm>
#include <cstdio>

namespace tolvane::testing {

namespace {

using platform::BackgroundMode;
using platform::PenStyle;
using platform::RasterOp;
using platform::TextAlign;

std::string_view PenStyleName(PenStyle style) {
  switch (style) {
    case PenStyle::Solid:
      return "Solid";
    case PenStyle::Dash:
      return "Dash";
    case PenStyle::Dot:
      return "Dot";
    case PenStyle::DashDot:
      return "DashDot";
    case PenStyle::DashDotDot:
      return "DashDotDot";
    case PenStyle::Null:
      return "Null";
  }
  return "?";
}

std::string_view AlignName(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return "Left";
    case TextAlign::Right:
      return "Right";
    case TextAlign::Centre:
      return "Centre";
  }
  return "?";
}

std::string_view ModeName(BackgroundMode mode) {
  return mode == BackgroundMode::Opaque ? "Opaque" : "Transparent";
}

std::string_view RasterOpName(RasterOp op) {
  switch (op) {
    case RasterOp::CopyPen:
      return "CopyPen";
    case RasterOp::Not:
      return "Not";
    case RasterOp::XorPen:
      return "XorPen";
  }
  return "?";
}

std::string Quoted(std::string_view text) {
  std::string s = "\"";
  s += text;
  s += '"';
  return s;
}

std::string PointString(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

std::string_view OpName(Op op) {
  switch (op) {
    case Op::SelectPen:
      return "SelectPen";
    case Op::SelectBrush:
      return "SelectBrush";
    case Op::SelectFont:
      return "SelectFont";
    case Op::SetTextColour:
      return "SetTextColour";
    case Op::SetBackgroundColour:
      return "SetBackgroundColour";
    case Op::SetBackgroundMode:
      return "SetBackgroundMode";
    case Op::SetRasterOp:
      return "SetRasterOp";
    case Op::MoveTo:
      return "MoveTo";
    case Op::LineTo:
      return "LineTo";
    case Op::Rectangle:
      return "Rectangle";
    case Op::FillRect:
      return "FillRect";
    case Op::InvertRect:
      return "InvertRect";
    case Op::DrawText:
      return "DrawText";
    case Op::TextOut:
      return "TextOut";
    case Op::IntersectClipRect:
      return "IntersectClipRect";
  }
  return "?";
}

std::string ColourString(Colour colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%06X", static_cast<unsigned>(colour));
  return buffer;
}

std::string ToString(const platform::Rect& r) {
  return PointString(r.left, r.top) + "," + PointString(r.right, r.bottom);
}

std::string ToString(const platform::Pen& pen) {
  return std::string(PenStyleName(pen.style)) + "," + std::to_string(pen.width) + "," +
         ColourString(pen.colour);
}

RecordingContext::RecordingContext(platform::Size surface) {
  state_.clip = {0, 0, surface.width, surface.height};
}

RecordedCall& RecordingContext::Record(Op op, std::string str) {
  RecordedCall& call = calls_.emplace_back();
  call.op = op;
  call.state = state_;
  call.str = std::string(OpName(op)) + "(" + str + ")";
  return call;
}

void RecordingContext::SelectPen(const platform::Pen& pen) {
  state_.pen = pen;
  Record(Op::SelectPen, ToString(pen)).pen = pen;
}

void RecordingContext::SelectBrush(const platform::Brush& brush) {
  state_.brush = brush;
  Record(Op::SelectBrush, brush.hollow ? std::string("hollow") : ColourString(brush.colour)).brush =
      brush;
}

void RecordingContext::SelectFont(const platform::Font& font) {
  state_.font = font;
  Record(Op::SelectFont, Quoted(font.faceName) + "," + std::to_string(font.height)).text =
      font.faceName;
}

void RecordingContext::SetTextColour(Colour colour) {
  state_.textColour = colour;
  Record(Op::SetTextColour, ColourString(colour)).colour = colour;
}

void RecordingContext::SetBackgroundColour(Colour colour) {
  state_.backgroundColour = colour;
  Record(Op::SetBackgroundColour, ColourString(colour)).colour = colour;
}

void RecordingContext::SetBackgroundMode(BackgroundMode mode) {
  state_.backgroundMode = mode;
  Record(Op::SetBackgroundMode, std::string(ModeName(mode))).mode = mode;
}

void RecordingContext::SetRasterOp(RasterOp op) {
  state_.rasterOp = op;
  Record(Op::SetRasterOp, std::string(RasterOpName(op))).rasterOp = op;
}

void RecordingContext::MoveTo(int x, int y) {
  state_.position = {x, y};
  Record(Op::MoveTo, PointString(x, y)).point = {x, y};
}

void RecordingContext::LineTo(int x, int y) {
  const platform::Point from = state_.position;
  state_.position = {x, y};
  RecordedCall& call = Record(Op::LineTo, PointString(x, y));
  call.point = {x, y};
  call.from = from;
}

void RecordingContext::Rectangle(const platform::Rect& rect) {
  Record(Op::Rectangle, ToString(rect)).rect = rect;
}

void RecordingContext::FillRect(const platform::Rect& rect, Colour colour) {
  RecordedCall& call = Record(Op::FillRect, ToString(rect) + "," + ColourString(colour));
  call.rect = rect;
  call.colour = colour;
}

void RecordingContext::InvertRect(const platform::Rect& rect) {
  Record(Op::InvertRect, ToString(rect)).rect = rect;
}

void RecordingContext::DrawText(const platform::Rect& rect, std::string_view text,
                                TextAlign align) {
  RecordedCall& call = Record(
      Op::DrawText, ToString(rect) + "," + std::string(AlignName(align)) + "," + Quoted(text));
  call.rect = rect;
  call.text = std::string(text);
  call.align = align;
}

void RecordingContext::TextOut(int x, int y, std::string_view text) {
  RecordedCall& call = Record(Op::TextOut, PointString(x, y) + "," + Quoted(text));
  call.point = {x, y};
  call.text = std::string(text);
}

platform::Size RecordingContext::TextExtent(std::string_view text) {
  return {static_cast<int>(text.size()) * CharWidth, LineHeight};
}

void RecordingContext::IntersectClipRect(const platform::Rect& rect) {
  platform::Rect& clip = state_.clip;
  clip.left = std::max(clip.left, rect.left);
  clip.top = std::max(clip.top, rect.top);
  clip.right = std::min(clip.right, rect.right);
  clip.bottom = std::min(clip.bottom, rect.bottom);
  // Nothing left: an empty rectangle at the narrowed corner.
  if (clip.right < clip.left) clip.right = clip.left;
  if (clip.bottom < clip.top) clip.bottom = clip.top;
  Record(Op::IntersectClipRect, ToString(rect)).rect = rect;
}

std::vector<RecordedCall> RecordingContext::CallsOf(Op op) const {
  std::vector<RecordedCall> found;
  for (const RecordedCall& call : calls_) {
    if (call.op == op) found.push_back(call);
  }
  return found;
}

std::vector<std::string> RecordingContext::Strings() const {
  std::vector<std::string> strings;
  strings.reserve(calls_.size());
  for (const RecordedCall& call : calls_) strings.push_back(call.str);
  return strings;
}

std::string RecordingContext::Transcript() const {
  std::string text;
  for (const RecordedCall& call : calls_) {
    text += call.str;
    text += '\n';
  }
  return text;
}

}  // namespace tolvane::testing
