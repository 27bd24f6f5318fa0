#pragma once

#include "platform/export_services.h"

namespace tolvane::platform::qt {

// The clipboard of the application, PNG pictures drawn through the image
// context as on the screen, and SVG pictures written as text: lines,
// rectangles and texts as SVG elements, text measured with Qt's metrics of
// the same fonts. The inverting drawing modes have no SVG form and are drawn
// as plain copies; an inverted rectangle is left out.
class QtExportServices final : public ExportServices {
 public:
  bool CopyText(std::string_view text) override;
  bool SavePicture(const std::filesystem::path& path, PictureFormat format, Size size,
                   const PictureDrawing& draw) override;
};

}  // namespace tolvane::platform::qt
