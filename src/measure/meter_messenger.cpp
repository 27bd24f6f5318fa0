#include "measure/meter_messenger.h"

namespace tolvane {

void MeterMessenger::ShowMessages() {
  if (showing_) return;
  showing_ = true;
  while (const auto message = meter_.TakeMessage()) {
    host_.ShowMessage(
        {message->Text, caption_, platform::MessageButtons::Ok,
         message->Fault ? platform::MessageIcon::Exclamation : platform::MessageIcon::Information});
  }
  showing_ = false;
}

}  // namespace tolvane
