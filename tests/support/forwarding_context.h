#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "platform/device_context.h"

namespace tolvane::testing {

// A context that hands every call on to a target that outlives it (a
// recording the test reads afterwards). Drawn() is called after each call
// that draws, for holders that count the drawing.
class ForwardingContext : public platform::DeviceContext {
 public:
  explicit ForwardingContext(std::shared_ptr<platform::DeviceContext> target)
      : target_(std::move(target)) {}

  void SelectPen(const platform::Pen& pen) override { target_->SelectPen(pen); }
  void SelectBrush(const platform::Brush& brush) override { target_->SelectBrush(brush); }
  void SelectFont(const platform::Font& font) override { target_->SelectFont(font); }
  void SetTextColour(platform::Colour c) override { target_->SetTextColour(c); }
  void SetBackgroundColour(platform::Colour c) override { target_->SetBackgroundColour(c); }
  void SetBackgroundMode(platform::BackgroundMode m) override { target_->SetBackgroundMode(m); }
  void SetRasterOp(platform::RasterOp op) override { target_->SetRasterOp(op); }
  void MoveTo(int x, int y) override { target_->MoveTo(x, y); }
  void LineTo(int x, int y) override {
    target_->LineTo(x, y);
    Drawn();
  }
  platform::Point CurrentPosition() const override { return target_->CurrentPosition(); }
  void Rectangle(const platform::Rect& r) override {
    target_->Rectangle(r);
    Drawn();
  }
  void FillRect(const platform::Rect& r, platform::Colour c) override {
    target_->FillRect(r, c);
    Drawn();
  }
  void InvertRect(const platform::Rect& r) override {
    target_->InvertRect(r);
    Drawn();
  }
  void DrawText(const platform::Rect& r, std::string_view t, platform::TextAlign a) override {
    target_->DrawText(r, t, a);
    Drawn();
  }
  void TextOut(int x, int y, std::string_view t) override {
    target_->TextOut(x, y, t);
    Drawn();
  }
  platform::Size TextExtent(std::string_view t) override { return target_->TextExtent(t); }
  int TextHeight() override { return target_->TextHeight(); }
  void IntersectClipRect(const platform::Rect& r) override { target_->IntersectClipRect(r); }
  int PixelsPerInchX() const override { return target_->PixelsPerInchX(); }
  int PixelsPerInchY() const override { return target_->PixelsPerInchY(); }

 protected:
  virtual void Drawn() {}

 private:
  std::shared_ptr<platform::DeviceContext> target_;
};

}  // namespace tolvane::testing
