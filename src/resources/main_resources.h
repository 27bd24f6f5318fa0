#pragma once

#include <span>

#include "platform/ui_types.h"

// The main window's resources: its menu, its accelerator table and the child
// controls of the status strip and the toolbar.
namespace tolvane::resources {

// Command numbers of the menu, the keys and the toolbar buttons.
enum CommandId : int {
  CmNew = 101,
  CmOpen = 102,
  CmSave = 103,
  CmSaveAs = 104,
  CmPageSetup = 105,
  CmPrint = 106,
  CmConfigWrite = 107,
  CmExit = 108,
  CmRun = 201,
  CmPause = 202,
  CmStop = 203,
  CmContinue = 204,
  CmMeasurement = 205,
  CmDescription = 206,
  CmTimeAxis = 301,
  CmFrequencyAxis = 302,
  CmInput = 303,
  CmPeriod = 304,
  CmBaseFrequency = 305,
  CmSetBaseFrequency = 401,
  CmZeroBaseFrequency = 402,
  CmStopAtMaxTime = 408,
  CmSlopeAnalysis = 409,
  CmInsertMethod = 501,
  CmDeleteMethod = 502,
  CmFirstMethodItem = 510,  // the method of slot 9
  CmLastMethodItem = 519,   // the method of slot 0
  CmGraphSetup = 603,
  CmHelpIndex = 701,
  CmModuleInfo = 702,
  CmAbout = 703,
};

// The status fields of the strip along the top edge.
enum StatusFieldId : int {
  FieldState = 901,
  FieldTime = 902,
  FieldFrequency = 903,
  FieldCount = 904,
  FieldResult = 905,
};

const platform::MenuResource& MainMenu();                 // "MENU_1"
const platform::AcceleratorTable& MainAccelerators();     // "MAIN_ACCEL"
std::span<const platform::ControlSpec> StatusFrames();    // the five frames, in creation order
std::span<const platform::ControlSpec> StatusFields();    // 901 to 905
std::span<const platform::ControlSpec> ToolbarButtons();  // the nine buttons, in creation order

inline constexpr const char* kApplicationName = "Tolvane";
inline constexpr const char* kMainIcon = "ICON_1";

}  // namespace tolvane::resources
