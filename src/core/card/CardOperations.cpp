#include "card/CardOperations.h"

// Placeholder until the card pipeline lands: every button reports that it is not ready.
namespace tk6200 {

void PrepareCard(const CardChoice&, const std::string&, StatusPane*, UserInteraction& ui) {
  ui.MessageBox("Not available yet");
}
void TransferProfileButton(const CardChoice&, StatusPane*, UserInteraction& ui) {
  ui.MessageBox("Not available yet");
}
void TransferFirmwareButton(const CardChoice&, StatusPane*, UserInteraction& ui) {
  ui.MessageBox("Not available yet");
}
void TransferPlayListButton(const CardChoice&, UserInteraction& ui) {
  ui.MessageBox("Not available yet");
}

}  // namespace tk6200
