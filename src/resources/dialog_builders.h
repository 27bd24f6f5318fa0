#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/ui_types.h"

// Short forms for the controls of dialog templates, so that a template reads
// like its table: kind, id, text, position and size in dialog units.
namespace tolvane::resources {

constexpr platform::Rect At(int x, int y, int width, int height) {
  return {x, y, x + width, y + height};
}

// A quantity or number text holds at most 20 characters.
constexpr int kFieldLength = 20;

inline platform::ControlSpec Label(std::string text, platform::Rect at, int id = -1) {
  return {platform::ControlKind::StaticText, id, std::move(text), at, 0};
}
inline platform::ControlSpec Edit(int id, platform::Rect at, int length = kFieldLength) {
  return {platform::ControlKind::Edit, id, "", at, length};
}
inline platform::ControlSpec MultiLineEdit(int id, platform::Rect at, int length) {
  return {platform::ControlKind::MultiLineEdit, id, "", at, length};
}
inline platform::ControlSpec DropDownList(int id, platform::Rect at) {
  return {platform::ControlKind::ComboList, id, "", at, 0};
}
inline platform::ControlSpec RadioButton(int id, std::string text, platform::Rect at) {
  return {platform::ControlKind::RadioButton, id, std::move(text), at, 0};
}
inline platform::ControlSpec CheckBox(int id, std::string text, platform::Rect at) {
  return {platform::ControlKind::CheckBox, id, std::move(text), at, 0};
}
inline platform::ControlSpec GroupBox(std::string text, platform::Rect at, int id = -1) {
  return {platform::ControlKind::GroupBox, id, std::move(text), at, 0};
}
inline platform::ControlSpec Frame(platform::Rect at) {
  return {platform::ControlKind::BlackFrame, -1, "", at, 0};
}
inline platform::ControlSpec IconImage(std::string iconName, platform::Rect at) {
  return {platform::ControlKind::Icon, -1, std::move(iconName), at, 0};
}
inline platform::ControlSpec Button(int id, std::string text, platform::Rect at) {
  return {platform::ControlKind::PushButton, id, std::move(text), at, 0};
}
inline platform::ControlSpec DefaultButton(int id, std::string text, platform::Rect at) {
  return {platform::ControlKind::DefaultButton, id, std::move(text), at, 0};
}
inline platform::ControlSpec OkButton(platform::Rect at) {
  return DefaultButton(platform::kIdOk, "&OK", at);
}
inline platform::ControlSpec CancelButton(platform::Rect at) {
  return Button(platform::kIdCancel, "&Cancel", at);
}

}  // namespace tolvane::resources
