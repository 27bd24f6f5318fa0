#pragma once

#include <QImage>
#include <functional>
#include <vector>

namespace tolvane::platform::qt {

class QtImageContext;

// The image that contexts draw on, seen through one level of indirection so
// that its owner can replace it (a window's backing image follows the window's
// size) while contexts stay open on it for a whole run. Contexts open a
// painter only for each operation or batch, never across calls.
class QtImageSurface {
 public:
  explicit QtImageSurface(QImage* image = nullptr) : image_(image) {}
  QtImageSurface(const QtImageSurface&) = delete;
  QtImageSurface& operator=(const QtImageSurface&) = delete;

  QImage* Image() const { return image_; }
  // Lets what open contexts still hold reach the old image first; nullptr
  // turns drawing off.
  void SetImage(QImage* image);

  // Draws every batch the open contexts still hold.
  void FlushContexts();

  // Called when drawing has reached the image or is on its way there (a
  // batch of lines has begun), so that the screen can be brought up to date.
  void SetDrawnHandler(std::function<void()> handler) { drawn_ = std::move(handler); }
  void NotifyDrawn() const {
    if (drawn_) drawn_();
  }

 private:
  friend class QtImageContext;
  void Register(QtImageContext* context);
  void Unregister(QtImageContext* context);

  QImage* image_;
  std::vector<QtImageContext*> contexts_;
  std::function<void()> drawn_;
};

}  // namespace tolvane::platform::qt
