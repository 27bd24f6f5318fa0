/*
 * Swaps the image that the listed contexts draw on: each context is flushed first, while the old
 * image pointer is still in place, and only then does the new pointer take over.
 */
#include "platform/qt/qt_image_surface.h"

#include <algorithm>

#include "platform/qt/qt_image_context.h"

namespace tolvane::platform::qt {

void QtImageSurface::SetImage(QImage* image) {
  FlushContexts();
  image_ = image;
}

void QtImageSurface::FlushContexts() {
  for (QtImageContext* context : contexts_) context->Flush();
}

void QtImageSurface::Register(QtImageContext* context) { contexts_.push_back(context); }

void QtImageSurface::Unregister(QtImageContext* context) {
  contexts_.erase(std::remove(contexts_.begin(), contexts_.end(), context), contexts_.end());
}

}  // namespace tolvane::platform::qt
