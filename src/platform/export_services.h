#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/device_context.h"
#include "platform/geometry.h"

namespace tolvane::platform {

enum class PictureFormat { Png, Svg };

// Draws a picture onto the context it is given, at the size asked for.
using PictureDrawing = std::function<void(DeviceContext&)>;

// Hands results out of the program: text onto the clipboard, and a picture
// drawn through the layer into a PNG or SVG file.
class ExportServices {
 public:
  virtual ~ExportServices() = default;
  // False when there is no clipboard to take it.
  virtual bool CopyText(std::string_view text) = 0;
  // Runs `draw` on a white surface of `size` pixels and writes the result to
  // `path`. The file is replaced only once the whole picture is written; on
  // false it is left as it was.
  virtual bool SavePicture(const std::filesystem::path& path, PictureFormat format, Size size,
                           const PictureDrawing& draw) = 0;
};

}  // namespace tolvane::platform
