#include "app/save_target.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tolvane {

namespace {

bool HasExtension(const std::filesystem::path& path, std::string_view extension) {
  const std::string actual = path.extension().string();
  return std::equal(actual.begin(), actual.end(), extension.begin(), extension.end(),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

SaveTarget ChooseSaveTarget(const std::filesystem::path& chosen, FileKind chosenKind) {
  if (HasExtension(chosen, ".tvd")) return {chosen, FileKind::Experiment, false};
  if (HasExtension(chosen, ".txt")) return {chosen, FileKind::Text, false};
  if (!chosen.extension().empty()) return {chosen, chosenKind, false};
  std::filesystem::path named = chosen;
  named += chosenKind == FileKind::Text ? ".txt" : ".tvd";
  return {named, chosenKind, true};
}

}  // namespace tolvane
