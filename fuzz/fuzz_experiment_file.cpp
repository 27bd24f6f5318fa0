// Experiment files as the program and tolvane-file read them. Besides
// surviving any input, the reader must leave a collection untouched when it
// refuses a file, and a file it accepts must write back to the same bytes
// (the stored capacity aside, which the reader may raise to the count).
#include <cstdint>
#include <cstring>
#include <sstream>

#include "data/experiment_file.h"
#include "file_tool/file_tool.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane;
  const std::span<const std::uint8_t> bytes(data, size);

  // A collection that already holds an experiment, as the window's does.
  Points points(Points::kDefaultCapacity, 0);
  points.Append(MeasurementPoint(1.0, 10e6));
  MeasurementSettings settings = DefaultMeasurementSettings();
  const MeasurementSettings before = settings;
  std::string problem;
  if (!ReadExperimentInto(bytes, points, settings, &problem)) {
    Check(!problem.empty());
    Check(points.Count() == 1 && points.Capacity() == Points::kDefaultCapacity &&
          points.GrowthStep() == 0);
    Check(std::memcmp(&settings, &before, sizeof settings) == 0);
  } else {
    const std::vector<std::uint8_t> written = WriteExperiment(points, settings);
    Check(written.size() <= size);
    // Bytes 4 and 5 hold the capacity.
    Check(std::memcmp(written.data(), data, 4) == 0);
    Check(std::memcmp(written.data() + 6, data + 6, written.size() - 6) == 0);
  }

  // What tolvane-file says about it and exports from it.
  std::ostringstream out;
  std::ostringstream err;
  const int info = InfoOfBytes(bytes, "fuzzed.tvd", out, err);
  const int exported = ExportOfBytes(bytes, "fuzzed.tvd", out, err);
  Check(info == exported);
  Check((info == kFileToolSuccess) == (err.str().empty()));
  return 0;
}
