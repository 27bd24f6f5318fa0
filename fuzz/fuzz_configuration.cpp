// The configuration file as the program reads it at start-up: a record it
// accepts is the file's first bytes exactly, and every stored method, once
// repaired as the window repairs it, has texts that parse and a period that
// the timer can take.
#include <cstdint>
#include <cstring>

#include "app/configuration.h"
#include "data/experiment.h"
#include "data/quantity_texts.h"
#include "fuzz_check.h"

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
  for (int i = 0; i <= record->LastMethodIndex; ++i) {
    MeasurementSettings& settings = record->Methods[i];
    RepairSettings(settings);
    AxisScale scale;
    double hertz = 0;
    Check(ParseTimeRange(settings.TimeTexts, scale));
    Check(ParseFrequencyRange(settings.FrequencyTexts, scale));
    Check(ParseFrequency(settings.BaseFrequencyText, hertz));
    const double period = settings.Period.ToDouble();
    Check(period >= 0.05 && period <= 100);
  }
  return 0;
}
