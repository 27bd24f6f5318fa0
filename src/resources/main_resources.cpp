#include "resources/main_resources.h"

#include <array>

namespace tolvane::resources {

using platform::Accelerator;
using platform::AcceleratorTable;
using platform::ControlKind;
using platform::ControlSpec;
using platform::Key;
using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuResource;

namespace {

MenuItem Item(int command, const char* text) { return {command, text, false}; }
MenuItem Separator() { return {0, "", true}; }

}  // namespace

// The runs of spaces line the key names up in the menu; they are part of the texts.
const MenuResource& MainMenu() {
  static const MenuResource menu{
      "MENU_1",
      {
          MenuPopup{
              "&File",
              {Item(CmNew, "&New"), Item(CmOpen, "&Open           F2"),
               Item(CmSave, "&Save           F3"), Item(CmSaveAs, "Sa&ve as..."), Separator(),
               Item(CmPageSetup, "Page set&up"), Item(CmPrint, "&Print            F5"), Separator(),
               Item(CmConfigWrite, "&Config write"), Separator(), Item(CmExit, "E&xit")}},
          MenuPopup{"&Work",
                    {Item(CmRun, "&Run                  R"), Item(CmPause, "&Pause              P"),
                     Item(CmStop, "&Stop                 S"),
                     Item(CmContinue, "&Continue           C"), Separator(),
                     Item(CmMeasurement, "&Measurement"), Item(CmDescription, "&Description")}},
          MenuPopup{"&Range",
                    {Item(CmTimeAxis, "&X axis              X"),
                     Item(CmFrequencyAxis, "&Y axis              Y"), Separator(),
                     Item(CmInput, "&Input"), Item(CmPeriod, "&Measurement period"),
                     Item(CmBaseFrequency, "&Base frequency")}},
          MenuPopup{"&Options",
                    {Item(CmSetBaseFrequency, "Set &base frequency    F12"),
                     Item(CmZeroBaseFrequency, "&Zero base frequency  F11"), Separator(),
                     Item(CmStopAtMaxTime, "Stop if &max time"), Separator(),
                     Item(CmSlopeAnalysis, "S&lope analysis")}},
          MenuPopup{"&Methods",
                    {Item(CmInsertMethod, "&Insert method"), Item(CmDeleteMethod, "&Delete method"),
                     Separator(), Item(CmLastMethodItem, "Item")}},
          MenuPopup{"&Setup", {Item(CmGraphSetup, "&Graph setup")}},
          MenuPopup{"&Help",
                    {Item(CmHelpIndex, "&Help index       F1"), Item(CmModuleInfo, "&Module info"),
                     Item(CmAbout, "&About...")}},
      }};
  return menu;
}

const AcceleratorTable& MainAccelerators() {
  static const AcceleratorTable table{"MAIN_ACCEL",
                                      {
                                          Accelerator{Key::F2, CmOpen},
                                          Accelerator{Key::F3, CmSave},
                                          Accelerator{Key::F5, CmPrint},
                                          Accelerator{Key::R, CmRun},
                                          Accelerator{Key::P, CmPause},
                                          Accelerator{Key::S, CmStop},
                                          Accelerator{Key::M, CmMeasurement},
                                          Accelerator{Key::D, CmDescription},
                                          Accelerator{Key::Escape, CmStop},
                                          Accelerator{Key::X, CmTimeAxis},
                                          Accelerator{Key::C, CmContinue},
                                          Accelerator{Key::Y, CmFrequencyAxis},
                                          Accelerator{Key::F12, CmSetBaseFrequency},
                                          Accelerator{Key::F11, CmZeroBaseFrequency},
                                          Accelerator{Key::F1, CmHelpIndex},
                                      }};
  return table;
}

std::span<const ControlSpec> StatusFrames() {
  static const std::array<ControlSpec, 5> frames{{
      {ControlKind::BlackFrame, -1, "", {-1, -1, -1 + 92, -1 + 24}, 0},
      {ControlKind::BlackFrame, -1, "", {90, -1, 90 + 81, -1 + 24}, 0},
      {ControlKind::BlackFrame, -1, "", {170, -1, 170 + 121, -1 + 24}, 0},
      {ControlKind::BlackFrame, -1, "", {290, -1, 290 + 61, -1 + 24}, 0},
      {ControlKind::BlackFrame, -1, "", {350, -1, 350 + 900, -1 + 24}, 0},
  }};
  return frames;
}

std::span<const ControlSpec> StatusFields() {
  static const std::array<ControlSpec, 5> fields{{
      {ControlKind::StaticText, FieldState, "", {10, 3, 10 + 75, 3 + 18}, 10},
      {ControlKind::StaticText, FieldTime, "", {100, 3, 100 + 65, 3 + 18}, 10},
      {ControlKind::StaticText, FieldFrequency, "", {180, 3, 180 + 105, 3 + 18}, 10},
      {ControlKind::StaticText, FieldCount, "", {300, 3, 300 + 45, 3 + 18}, 10},
      {ControlKind::StaticText, FieldResult, "", {360, 1, 360 + 310, 1 + 18}, 60},
  }};
  return fields;
}

std::span<const ControlSpec> ToolbarButtons() {
  // One every 60 pixels, 61 wide, so neighbours share their border pixel.
  static const std::array<ControlSpec, 9> buttons{{
      {ControlKind::PushButton, CmRun, "&Run", {0, 22, 61, 47}, 0},
      {ControlKind::PushButton, CmPause, "&Pause", {60, 22, 121, 47}, 0},
      {ControlKind::PushButton, CmStop, "&Stop", {120, 22, 181, 47}, 0},
      {ControlKind::PushButton, CmContinue, "&Cont", {180, 22, 241, 47}, 0},
      {ControlKind::PushButton, CmMeasurement, "&Meas", {240, 22, 301, 47}, 0},
      {ControlKind::PushButton, CmDescription, "&Descr", {300, 22, 361, 47}, 0},
      {ControlKind::PushButton, CmOpen, "Open", {360, 22, 421, 47}, 0},
      {ControlKind::PushButton, CmSave, "Save", {420, 22, 481, 47}, 0},
      {ControlKind::PushButton, CmPrint, "Print", {480, 22, 541, 47}, 0},
  }};
  return buttons;
}

}  // namespace tolvane::resources
