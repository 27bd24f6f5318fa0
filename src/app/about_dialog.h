#pragma once

#include "platform/dialog.h"

namespace tolvane {

// "ABOUT": the program's and the meter's icons, the program's name, its
// makers and its version. It edits nothing; OK or Esc closes it.
class AboutDialog : public platform::Dialog {
 public:
  AboutDialog();
};

}  // namespace tolvane
