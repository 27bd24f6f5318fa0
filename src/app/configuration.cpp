#include "app/configuration.h"

#include <cstring>
#include <system_error>
#include <vector>

#include "data/safe_file.h"

namespace tolvane {

std::optional<ConfigurationRecord> ParseConfiguration(std::span<const std::uint8_t> bytes,
                                                      std::string* problem) {
  if (bytes.size() < sizeof(ConfigurationRecord)) {
    if (problem) {
      *problem = "it holds " + std::to_string(bytes.size()) + " bytes instead of " +
                 std::to_string(sizeof(ConfigurationRecord));
    }
    return std::nullopt;
  }
  ConfigurationRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  // The current method is one of the stored ones, which the menu shows.
  if (record.LastMethodIndex >= kMethodSlots ||
      record.CurrentMethodIndex > record.LastMethodIndex) {
    if (problem) *problem = "its method numbers are out of range";
    return std::nullopt;
  }
  return record;
}

LoadedConfiguration LoadConfigurationFile(const std::filesystem::path& folder) {
  LoadedConfiguration result{DefaultConfiguration(), false, {}};
  const std::filesystem::path path = folder / kConfigurationFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return result;  // normal: the defaults

  // Through the shared reader, which refuses a named pipe or a device at once.
  std::string problem;
  const auto bytes = ReadFileStart(path, sizeof(ConfigurationRecord), &problem);
  if (!bytes) {
    result.problem = "it cannot be read (" + problem + ")";
    return result;
  }
  if (auto record = ParseConfiguration(*bytes, &problem)) {
    result.record = *record;
    result.fromFile = true;
  } else {
    result.problem = problem;
  }
  return result;
}

bool SaveConfigurationFile(const std::filesystem::path& folder, const ConfigurationRecord& record,
                           std::string* error) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(&record);
  return WriteFileReplacing(folder / kConfigurationFileName,
                            std::span<const std::uint8_t>(begin, sizeof record), error);
}

}  // namespace tolvane
