#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "data/records.h"

// The configuration file: one 11572-byte record of the stored methods and the
// common settings, read from the start-up folder and written on command.
namespace tolvane {

inline constexpr const char* kConfigurationFileName = "tolvane.ini";

struct LoadedConfiguration {
  ConfigurationRecord record;
  bool fromFile = false;
  // Why an existing file was not used; empty when it was used or missing.
  std::string problem;
};

// The record in the first 11572 bytes (later bytes are ignored), or nothing
// with the reason when the bytes cannot be a configuration.
std::optional<ConfigurationRecord> ParseConfiguration(std::span<const std::uint8_t> bytes,
                                                      std::string* problem);

// Reads `folder`/tolvane.ini; a missing file gives the built-in defaults, a
// damaged one the defaults and the problem.
LoadedConfiguration LoadConfigurationFile(const std::filesystem::path& folder);

// Writes the record through a temporary file that replaces the old one only
// when everything was written.
bool SaveConfigurationFile(const std::filesystem::path& folder, const ConfigurationRecord& record,
                           std::string* error);

}  // namespace tolvane
