#pragma once

#include "data/records.h"
#include "platform/colour.h"
#include "platform/dialog.h"

namespace tolvane {

// The page setup fields of the common settings: where the report's frame
// lies on the page and how large it is (cm), the report's font with the
// colour chosen with it, and the colour of the printed curve.
struct PageSetupFields {
  Real48& FrameWidth;
  Real48& FrameHeight;
  Real48& MarginLeft;
  Real48& MarginTop;
  LogFont& ReportFont;
  LeU32& ReportFontColour;
  LeU32& ReportLineColour;
};

inline PageSetupFields PageSetupOf(CommonSettings& common) {
  return {common.FrameWidth, common.FrameHeight,      common.MarginLeft,      common.MarginTop,
          common.ReportFont, common.ReportFontColour, common.ReportLineColour};
}

// "Page setup": the frame size and margins with one decimal, the report font
// from the font chooser and the curve colour from the colour chooser. It
// works on a copy and writes the fields only on OK; no value is refused with
// a message: a width or height below 1 cm keeps the old one, and a margin
// that is not a number becomes 0.
class PageSetupDialog : public platform::Dialog {
 public:
  explicit PageSetupDialog(PageSetupFields fields);

  void SetupDialog(platform::DialogHost& host) override;
  bool Ok(platform::DialogHost& host) override;
  void Command(platform::DialogHost& host, int id) override;

 private:
  void SelectFont(platform::DialogHost& host);
  void ChooseLineColour(platform::DialogHost& host);

  PageSetupFields fields_;
  LogFont font_;
  platform::Colour fontColour_;
  platform::Colour lineColour_;
};

}  // namespace tolvane
