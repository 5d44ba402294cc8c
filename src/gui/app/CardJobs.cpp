#include "gui/app/CardJobs.h"

#include "app/OperationLog.h"
#include "card/CardOperations.h"

namespace tk6200::gui::card_jobs {

void Format(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  PrepareCard(card, std::string(), &pane, ui);
}

void TransferProfile(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  TransferProfileButton(card, &pane, ui);
}

void TransferFirmware(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  TransferFirmwareButton(card, &pane, ui);
}

void TransferPlayList(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  // The copy shows nothing when it succeeds; the status pane says it happened.
  if (TransferPlayListButton(card, ui))
    pane.Append("\n" + TimeOfDayText() + " Play list copied to the card " + card.text);
}

}  // namespace tk6200::gui::card_jobs
