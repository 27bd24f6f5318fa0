#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/experiment.h"
#include "data/points.h"
#include "data/records.h"
#include "platform/choosers.h"
#include "platform/colour.h"
#include "platform/device_context.h"
#include "platform/geometry.h"
#include "units/quantity.h"

// The printed report: one page with a frame of the size set in page setup, a
// title band, the file name, the description and the main settings in the
// upper half, and the recorded curve with tick marks in the lower half. All
// positions are printer pixels, origin at the top-left corner of the
// printable area.
namespace tolvane {

inline constexpr std::string_view kReportTitle = "Tolvane";
// The document's name in the print queue.
inline constexpr std::string_view kReportDocumentName = "DUZ - frequency";

// Everything the report shows, copied when printing starts: a run that goes
// on recording while the page is produced, or a file opened meanwhile, does
// not change the page half-way.
struct ReportContent {
  MeasurementSettings Settings{};  // description, texts and period
  CommonSettings Common{};         // page setup and damping
  AxisScale TimeScale;
  AxisScale FrequencyScale;
  double BaseFrequency = 0;
  std::vector<MeasurementPoint> Points;
  std::string FileTitle;  // name and extension of the bound file
  bool Untitled = true;
};

// What the report shows of `experiment`, with the page setup and the damping
// of `common`.
ReportContent ReportContentOf(const Experiment& experiment, const CommonSettings& common);

// The frame in printer pixels and the line between the text half and the
// graph half.
struct ReportFrame {
  int L = 0;
  int T = 0;
  int R = 0;
  int B = 0;
  int Ym = 0;
  friend bool operator==(const ReportFrame&, const ReportFrame&) = default;
};

// The frame of the page setup fields (centimetres) on a printer of the given
// resolution.
ReportFrame ComputeReportFrame(const CommonSettings& common, int pixelsPerInchX,
                               int pixelsPerInchY);

// The stored report font with its height turned from screen pixels into
// printer pixels: height x pixels per inch / 100.
platform::Font ReportFontFor(const LogFont& stored, int pixelsPerInchY);

// The text block: file line, description, base frequency, damping, period
// and both axes, each line ended by CR LF.
std::string ReportText(const ReportContent& content);

// Draws the page. All draws frame, ticks, zero lines, title, text and curve;
// Selection draws the curve alone.
void DrawReport(platform::DeviceContext& dc, const ReportContent& content,
                platform::PrintRange range);

}  // namespace tolvane
