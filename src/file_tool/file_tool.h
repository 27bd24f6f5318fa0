#pragma once

#include <ostream>
#include <span>
#include <string>

#include "data/experiment_file.h"

// The command-line companion for archives of experiment files:
//   tolvane-file info FILE.tvd             what the file holds
//   tolvane-file export FILE.tvd [OUT.txt] its text export, as the program writes it
// It reads and exports through the same code as the program.
namespace tolvane {

constexpr int kFileToolSuccess = 0;
constexpr int kFileToolBadFile = 1;  // unreadable or damaged input, or a failed write
constexpr int kFileToolBadCall = 2;  // wrong arguments

// The text export of an opened experiment, with the axis scales and the base
// frequency taken from its own texts; a text that does not parse is replaced by
// the built-in default text for that one value.
std::string ExportTextOf(const ExperimentData& experiment);

// `info` and `export` (to `out`) of an experiment held in memory, as if it had
// been read from the file `name`; the same exit statuses as RunFileTool.
int InfoOfBytes(std::span<const std::uint8_t> bytes, const std::string& name, std::ostream& out,
                std::ostream& err);
int ExportOfBytes(std::span<const std::uint8_t> bytes, const std::string& name, std::ostream& out,
                  std::ostream& err);

// Runs one call; `args` are the arguments after the program name. Normal output
// goes to `out` (the export byte for byte), complaints to `err`. Returns the
// exit status.
int RunFileTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tolvane
