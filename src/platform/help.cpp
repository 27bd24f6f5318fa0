#include "platform/help.h"

#include <system_error>

namespace tolvane::platform {

std::filesystem::path FindHelpIndex(const std::filesystem::path& programFolder) {
  std::filesystem::path folder = programFolder;
  if (!folder.has_filename()) folder = folder.parent_path();  // "bin/" is "bin"
  const std::filesystem::path places[] = {
      folder.parent_path() / "share" / "tolvane" / "help" / kHelpIndexName,
      folder / "help" / kHelpIndexName,
  };
  for (const auto& place : places) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return place.lexically_normal();
  }
  return places[0].lexically_normal();
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace tolvane::platform
