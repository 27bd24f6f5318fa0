// The configuration file as the program reads it at start-up: a record it
// accepts is the file's first bytes exactly, and the repair of its axis texts
// that the window makes must hold for any stored text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/configuration.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane;
  std::string problem;
  auto record = ParseConfiguration({data, size}, &problem);
  if (!record) {
    Check(!problem.empty());
    return 0;
  }
  Check(size >= sizeof(ConfigurationRecord));
  Check(std::memcmp(&*record, data, sizeof(ConfigurationRecord)) == 0);
  Check(record->CurrentMethodIndex <= record->LastMethodIndex &&
        record->LastMethodIndex < kMethodSlots);
  for (int i = 0; i <= record->LastMethodIndex; ++i) RepairAxisTexts(record->Methods[i]);
  return 0;
}
