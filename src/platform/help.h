#pragma once

#include <filesystem>
#include <string>

namespace tolvane::platform {

// The program's help: HTML pages installed with it, shown in a help window
// of the program's own beside the main window.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Opens the help window at `index` (or brings it to the front there). False
  // when the page cannot be shown; `error` then says why and names the file.
  virtual bool ShowHelp(const std::filesystem::path& index, std::string& error) = 0;
};

// The name of the help's first page.
inline constexpr const char* kHelpIndexName = "index.html";

// Where the help's index page is for a program in `programFolder`: in
// share/tolvane/help beside the program's folder, which is where both the
// build tree and an installation put it, or in a help folder next to the
// program. When neither holds it, the first place, so that a message can
// name where it was looked for.
std::filesystem::path FindHelpIndex(const std::filesystem::path& programFolder);

// The folder of the running program; empty when the system does not say.
std::filesystem::path ProgramFolder();

}  // namespace tolvane::platform
