// The Analysis menu: statistics of the run, the Allan deviation dialog and
// the fit of both axes to the recorded points.
#include <vector>

#include "analysis/allan_dialog.h"
#include "analysis/range_statistics.h"
#include "analysis/stability_report.h"
#include "app/main_window.h"
#include "graph/fit_axes.h"
#include "resources/main_resources.h"

namespace tolvane {
namespace {

// Stands in when the program was given no clipboard or picture files.
class NoExports final : public platform::ExportServices {
 public:
  bool CopyText(std::string_view) override { return false; }
  bool SavePicture(const std::filesystem::path&, platform::PictureFormat, platform::Size,
                   const platform::PictureDrawing&) override {
    return false;
  }
};

}  // namespace

void MainWindow::Statistics() {
  const auto points = experiment_.Points().All();
  const auto statistics = analysis::ComputeRangeStatistics(points);
  const std::string text =
      statistics ? "Statistics of the whole run\n\n" + analysis::StatisticsText(*statistics)
                 : std::string("No points are recorded.");
  Host().ShowMessage(
      {text, "Statistics", platform::MessageButtons::Ok, platform::MessageIcon::Information});
}

void MainWindow::AllanDeviation() {
  // A copy, so that a run going on under the dialog changes nothing in it.
  const std::vector<MeasurementPoint> points(experiment_.Points().All().begin(),
                                             experiment_.Points().All().end());
  NoExports none;
  analysis::AllanDialog dialog(points, experiment_.BaseFrequency(), allanChoices_,
                               services_.exports ? *services_.exports : none);
  Host().RunDialog(dialog);
  Redraw();
}

void MainWindow::FitAxesToData() {
  const auto texts = FitAxisTexts(experiment_.Points().All(), experiment_.BaseFrequency(),
                                  experiment_.TimeScale(), experiment_.FrequencyScale());
  if (!texts) return;
  const MeasurementSettings& settings = experiment_.Settings();
  const FitTexts before{settings.TimeTexts, settings.FrequencyTexts};
  // Both texts or neither: a frequency text that does not parse puts the
  // time axis back.
  if (!experiment_.SetTimeTexts(texts->time)) return;
  if (!experiment_.SetFrequencyTexts(texts->frequency)) {
    experiment_.SetTimeTexts(before.time);
    return;
  }
  if (!axesBeforeFit_) axesBeforeFit_ = before;
  Redraw();
}

bool MainWindow::UnfitAxes(platform::Point p) {
  if (!axesBeforeFit_ || p.x > plotRect_.right || p.y < plotRect_.top) return false;
  experiment_.SetTimeTexts(axesBeforeFit_->time);
  experiment_.SetFrequencyTexts(axesBeforeFit_->frequency);
  axesBeforeFit_.reset();
  Redraw();
  return true;
}

}  // namespace tolvane
