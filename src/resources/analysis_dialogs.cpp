#include "resources/analysis_dialogs.h"

#include "resources/dialog_builders.h"

namespace tolvane::resources {

using platform::DialogTemplate;

const DialogTemplate& AllanDeviationDialog() {
  static const DialogTemplate dialog{
      "ALLAN_DEVIATION",
      "Allan deviation",
      At(20, 16, 424, 222),
      {
          GroupBox("Deviation", At(252, 2, 168, 36)),
          RadioButton(kAllanKindFirstId, "&Overlapping", At(258, 13, 76, 10)),
          RadioButton(kAllanKindFirstId + 1, "&Allan", At(340, 13, 76, 10)),
          RadioButton(kAllanKindFirstId + 2, "&Modified", At(258, 25, 76, 10)),
          RadioButton(kAllanKindFirstId + 3, "&Time", At(340, 25, 76, 10)),
          GroupBox("Tau", At(252, 40, 168, 24)),
          RadioButton(kAllanTausFirstId, "Octa&ve", At(258, 51, 52, 10)),
          RadioButton(kAllanTausFirstId + 1, "&Decade", At(312, 51, 52, 10)),
          RadioButton(kAllanTausFirstId + 2, "A&ll", At(366, 51, 50, 10)),
          CheckBox(kAllanDriftId, "&Remove drift", At(254, 67, 110, 10)),
          Label("", At(252, 80, 168, 9), kAllanStatusId),
          Label("", At(252, 90, 168, 9), kAllanBreaksId),
          MultiLineEdit(kAllanTableId, At(252, 101, 168, 80), 0),
          Button(kAllanCopyId, "&Copy table", At(252, 186, 52, 14)),
          Button(kAllanSaveTableId, "Save ta&ble...", At(310, 186, 52, 14)),
          Button(kAllanSavePlotId, "Save &plot...", At(368, 186, 52, 14)),
          DefaultButton(platform::kIdOk, "Close", At(368, 204, 52, 14)),
      }};
  return dialog;
}

}  // namespace tolvane::resources
