#include "app/message_table.h"

#include <array>

namespace tolvane {

namespace {

using platform::MessageButtons;
using platform::MessageIcon;

struct MessageRow {
  const char* text;
  MessageButtons buttons;
  MessageIcon icon;
};

constexpr std::array<MessageRow, 9> kMessages{{
    {"System not ready", MessageButtons::Ok, MessageIcon::Exclamation},
    {"System used by another program. Continue?", MessageButtons::YesNo, MessageIcon::Stop},
    {"Data not saved. Save the file?", MessageButtons::YesNoCancel, MessageIcon::Exclamation},
    {"Cannot write. Full disk.", MessageButtons::Ok, MessageIcon::Exclamation},
    {"Invalid value of time axis", MessageButtons::Ok, MessageIcon::Exclamation},
    {"Invalid value of frequency axis", MessageButtons::Ok, MessageIcon::Exclamation},
    {"Invalid value of period", MessageButtons::Ok, MessageIcon::Exclamation},
    {"Invalid value of frequency", MessageButtons::Ok, MessageIcon::Exclamation},
    {"Invalid number of input", MessageButtons::Ok, MessageIcon::Exclamation},
}};

}  // namespace

std::optional<platform::MessageBoxSpec> MessageFor(int number) {
  if (number < 1 || number > static_cast<int>(kMessages.size())) return std::nullopt;
  const MessageRow& row = kMessages[static_cast<std::size_t>(number - 1)];
  return platform::MessageBoxSpec{row.text, "Tolvane", row.buttons, row.icon};
}

}  // namespace tolvane
