#include "resources/method_dialogs.h"

namespace tolvane::resources {

using platform::ControlKind;
using platform::DialogTemplate;
using platform::Rect;

namespace {
// Positions and sizes in dialog units.
Rect At(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
}  // namespace

const DialogTemplate& MethodInsertDialog() {
  static const DialogTemplate dialog{
      "METHOD_INSERT",
      "Insert method",
      At(34, 18, 101, 63),
      {
          {ControlKind::StaticText, -1, "Name of the method:", At(16, 8, 68, 8), 0},
          {ControlKind::Edit, kMethodEditId, "", At(8, 20, 85, 12), 20},
          {ControlKind::PushButton, 2, "&Cancel", At(12, 38, 36, 14), 0},
          {ControlKind::DefaultButton, 1, "&OK", At(53, 38, 36, 14), 0},
      }};
  return dialog;
}

const DialogTemplate& MethodDeleteDialog() {
  static const DialogTemplate dialog{
      "METHOD_DELETE",
      "Delete method",
      At(38, 23, 94, 53),
      {
          {ControlKind::BlackFrame, -1, "", At(4, 5, 85, 22), 0},
          {ControlKind::StaticText, -1, "Number of the", At(8, 8, 48, 8), 0},
          {ControlKind::StaticText, -1, "method deleted", At(8, 16, 52, 8), 0},
          {ControlKind::Edit, kMethodEditId, "", At(66, 10, 18, 12), 20},
          {ControlKind::PushButton, 2, "&Cancel", At(8, 33, 35, 14), 0},
          {ControlKind::DefaultButton, 1, "&OK", At(50, 33, 35, 14), 0},
      }};
  return dialog;
}

}  // namespace tolvane::resources
