#pragma once

#include "platform/dialog.h"
#include "units/real48.h"

namespace tolvane::measure {

// "PERIOD": the measurement period in seconds with two decimals. OK takes a
// number from 0.05 to 100 as typed; anything else is refused with a message
// and the dialog stays open.
class PeriodDialog : public platform::Dialog {
 public:
  explicit PeriodDialog(Real48& period);

  void SetupDialog(platform::DialogHost& host) override;
  bool Ok(platform::DialogHost& host) override;

 private:
  Real48& period_;
};

}  // namespace tolvane::measure
