#pragma once

#include "data/records.h"
#include "platform/dialog.h"

namespace tolvane::measure {

// "FREQUENCY": the base frequency as a quantity text ("10 MHz"). OK takes a
// text that reads as a frequency, with its value; anything else is refused
// with a message and the dialog stays open.
class FrequencyDialog : public platform::Dialog {
 public:
  FrequencyDialog(QuantityText& text, double& hertz);

  void SetupDialog(platform::DialogHost& host) override;
  bool Ok(platform::DialogHost& host) override;

 private:
  QuantityText& text_;
  double& hertz_;
};

}  // namespace tolvane::measure
