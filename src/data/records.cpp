#include "data/records.h"

#include <algorithm>

namespace tolvane {

double HeldPeriod(double seconds) {
  if (!(seconds >= kShortestHeldPeriod)) return kShortestHeldPeriod;  // also what is no number
  return std::min(seconds, kLongestPeriod);
}

MeasurementSettings DefaultMeasurementSettings() {
  MeasurementSettings s{};  // every byte zero to begin with
  s.TimeTexts.MinText.Assign("0");
  s.TimeTexts.MaxText.Assign("100 s");
  s.FrequencyTexts.MinText.Assign("0");
  s.FrequencyTexts.MaxText.Assign("20 MHz");
  s.BaseFrequencyText.Assign("0 Hz");
  s.Period = Real48(1.0);
  return s;
}

CommonSettings DefaultCommonSettings() {
  CommonSettings c{};
  c.InputNumber = 1;
  c.StopAtMaxTime = 0;
  c.SlopeAnalysis = 0;
  c.Graph.MarkStyle = kMarkDots;
  c.Graph.Partitions = 10;
  c.Graph.CurveColour = Rgb(255, 0, 0);
  c.Graph.MarkColour = Rgb(128, 128, 128);
  c.Graph.BackgroundColour = Rgb(255, 255, 255);
  for (auto& custom : c.Graph.CustomColours) custom = Rgb(255, 255, 255);
  c.FrameWidth = Real48(16.0);
  c.FrameHeight = Real48(24.0);
  c.MarginLeft = Real48(2.0);
  c.MarginTop = Real48(1.0);
  c.ReportFont.Height = 12;
  c.ReportFont.OutPrecision = 3;
  c.ReportFont.ClipPrecision = 2;
  c.ReportFont.Quality = 2;
  c.ReportFont.FaceName.Assign("Times New Roman");
  c.ReportFontColour = Rgb(0, 0, 0);
  c.ReportLineColour = Rgb(0, 0, 0);
  return c;
}

ConfigurationRecord DefaultConfiguration() {
  ConfigurationRecord r{};
  const MeasurementSettings defaults = DefaultMeasurementSettings();
  for (auto& method : r.Methods) method = defaults;
  r.MethodNames[0].Assign("Standard");
  r.LastMethodIndex = 0;
  r.CurrentMethodIndex = 0;
  r.Common = DefaultCommonSettings();
  return r;
}

}  // namespace tolvane
