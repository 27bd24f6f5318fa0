// Writes the seed inputs of the fuzz targets with the program's own writers:
// small experiment files, configuration files and number texts.
//   make_seeds FOLDER   (FOLDER/experiment_file, configuration, numbers)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/experiment_file.h"
#include "data/records.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteExperimentSeed(const fs::path& path, int count, double period) {
  using namespace tolvane;
  Points points(Points::kDefaultCapacity, 0);
  for (int i = 0; i < count; ++i) points.Append(MeasurementPoint(period * i, 10e6 + 0.25 * i));
  MeasurementSettings settings = DefaultMeasurementSettings();
  settings.Description.Assign("05.03.2001  09:05:07\r\nSeed run");
  settings.Period = Real48(period);
  const auto bytes = WriteExperiment(points, settings);
  Write(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const fs::path folder(argv[1]);
  for (const char* target : {"experiment_file", "configuration", "numbers", "window"}) {
    fs::create_directories(folder / target);
  }
  WriteExperimentSeed(folder / "experiment_file" / "empty.tvd", 0, 1.0);
  WriteExperimentSeed(folder / "experiment_file" / "three.tvd", 3, 1.0);
  WriteExperimentSeed(folder / "experiment_file" / "forty.tvd", 40, 0.5);

  ConfigurationRecord record = DefaultConfiguration();
  Write(folder / "configuration" / "defaults.ini", &record, sizeof record);
  record.LastMethodIndex = 2;
  record.CurrentMethodIndex = 1;
  record.MethodNames[1].Assign("Second");
  record.Methods[1].TimeTexts.MaxText.Assign("10 min");
  record.Methods[1].FrequencyTexts.MinText.Assign("-5 Hz");
  record.Methods[1].FrequencyTexts.MaxText.Assign("5 Hz");
  record.Methods[1].BaseFrequencyText.Assign("10.000000 MHz");
  record.Methods[1].Period = Real48(0.5);
  Write(folder / "configuration" / "three-methods.ini", &record, sizeof record);

  // The window's inputs: a mode byte (even: a file to open, odd: the
  // configuration to start with) before the file.
  for (const auto& seed : {fs::path("experiment_file") / "forty.tvd",
                           fs::path("configuration") / "three-methods.ini"}) {
    std::ifstream in(folder / seed, std::ios::binary);
    std::string bytes(1, seed.extension() == ".ini" ? '\1' : '\0');
    bytes.append(std::istreambuf_iterator<char>(in), {});
    Write(folder / "window" / seed.filename(), bytes.data(), bytes.size());
  }

  const std::vector<std::string> numbers = {"0\n100 s",       "-50\n50 s",       "500 ms\n2 s",
                                            "0\n20 MHz",      "-5 Hz\n5 Hz",     "10.000125 MHz",
                                            "1.5e3\n2e3 kHz", "  1 . 5 \n 3 min"};
  int n = 0;
  for (const std::string& text : numbers) {
    Write(folder / "numbers" / ("text" + std::to_string(n++)), text.data(), text.size());
  }
  return 0;
}
