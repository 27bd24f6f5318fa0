#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "data/experiment_file.h"
#include "data/points.h"
#include "data/records.h"
#include "units/quantity.h"

namespace tolvane {

// A settings block read from a file or the configuration, made fit for use:
// axis and base-frequency texts that do not parse are replaced by the default
// texts of their field (a very narrow zoom can store equal limits, and the
// graph needs two), and the period is held to the range a stored one may have
// (HeldPeriod).
void RepairSettings(MeasurementSettings& settings);

// The open experiment: the measurement settings with the scales and the base
// frequency derived from their texts, the recorded points, and the file it is
// bound to. Texts are parsed whenever they change, so a scale never disagrees
// with its text.
class Experiment {
 public:
  // The default settings, no points, nothing unsaved, untitled.
  Experiment();

  const MeasurementSettings& Settings() const { return settings_; }
  const AxisScale& TimeScale() const { return timeScale_; }
  const AxisScale& FrequencyScale() const { return frequencyScale_; }
  double BaseFrequency() const { return baseFrequency_; }  // hertz

  // A whole block (a method chosen, a file read), repaired as RepairSettings says.
  void SetSettings(const MeasurementSettings& settings);
  // Texts of an axis or of the base frequency, taken only when they parse;
  // the scale or the base frequency follows them. False, and nothing
  // changed, when they do not parse.
  bool SetTimeTexts(const AxisTexts& texts);
  bool SetFrequencyTexts(const AxisTexts& texts);
  bool SetBaseFrequencyText(std::string_view text);
  void SetDescription(std::string_view text);  // cut to 1000 characters
  void SetPeriod(double seconds);

  const tolvane::Points& Points() const { return points_; }
  // Appends a recorded point when the collection has room; the experiment is
  // then unsaved, also when it was saved during the run.
  bool Record(const MeasurementPoint& point);

  bool IsModified() const { return modified_; }
  bool IsUntitled() const { return untitled_; }
  const std::string& FileTitle() const { return fileTitle_; }  // name without folder
  const std::filesystem::path& FilePath() const { return filePath_; }
  // Whether `path` names the file the experiment is bound to.
  bool IsBoundTo(const std::filesystem::path& path) const;

  // The experiment was written to `path`; it is bound to that file now.
  void MarkSaved(const std::filesystem::path& path);
  // The experiment file read from `path` (its bytes) takes this one's place;
  // its collection keeps the capacity stored in the file while it is the one
  // shown. A refused file changes nothing: false, with *problem saying why.
  bool Read(std::span<const std::uint8_t> bytes, const std::filesystem::path& path,
            std::string* problem);
  // New: no points, nothing unsaved, untitled, no file; the time axis starts at "0".
  void Clear();
  // A new run: no points, unsaved and untitled; the time axis starts at "0".
  void BeginRun();

 private:
  void ParseTexts();
  void EmptyPoints();
  void TimeFromZero();

  MeasurementSettings settings_;
  AxisScale timeScale_;
  AxisScale frequencyScale_;
  double baseFrequency_ = 0;
  tolvane::Points points_;
  bool modified_ = false;
  bool untitled_ = true;
  std::string fileTitle_;
  std::filesystem::path filePath_;
};

}  // namespace tolvane
