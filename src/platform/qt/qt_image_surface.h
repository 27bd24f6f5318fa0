#pragma once

#include <QImage>
#include <functional>

namespace tolvane::platform::qt {

// The image that contexts draw on, seen through one level of indirection so
// that its owner can replace it (a window's backing image follows the
// window's size) while contexts stay open on it for a whole run. Contexts
// reach the pixels only inside each of their operations, never across calls.
class QtImageSurface {
 public:
  explicit QtImageSurface(QImage* image = nullptr) : image_(image) {}
  QtImageSurface(const QtImageSurface&) = delete;
  QtImageSurface& operator=(const QtImageSurface&) = delete;

  QImage* Image() const { return image_; }
  // nullptr turns drawing off.
  void SetImage(QImage* image) { image_ = image; }

  // Called after each drawing operation, so that the screen can be brought
  // up to date; the owner coalesces.
  void SetDrawnHandler(std::function<void()> handler) { drawn_ = std::move(handler); }
  void NotifyDrawn() const {
    if (drawn_) drawn_();
  }

 private:
  QImage* image_;
  std::function<void()> drawn_;
};

}  // namespace tolvane::platform::qt
