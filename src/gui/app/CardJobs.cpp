#include "gui/app/CardJobs.h"

#include "app/OperationLog.h"
#include "card/CardOperations.h"

namespace tk6200::gui::card_jobs {
namespace {

// What the three card buttons offer in their open dialogs.
constexpr const char* kProfileFilter = "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
constexpr const char* kFirmwareFilter =
    "TK6200 Program Files (*.TK6200)|*.TK6200|All Files (*.*)|*.*||";
constexpr const char* kPlayListFilter = "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";

}  // namespace

void Format(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  FormatCard(card, &pane, ui);
}

void TransferProfile(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  // The card must be chosen before the profile is.
  if (card.Empty()) {
    ui.MessageBox(kNoDeviceSelected);
    return;
  }
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("kvprof", kProfileFilter));
  if (!chosen) return;
  WaitCursor wait(ui);
  tk6200::TransferProfile(card, chosen->path, &pane, ui);
}

void TransferFirmware(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  if (!PassesCardGuard(card, ui, GuardWording::Transfer)) return;
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("TK6200", kFirmwareFilter));
  if (chosen) WriteFirmware(card, chosen->path, &pane, ui);
}

void TransferPlayList(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  if (!PassesCardGuard(card, ui, GuardWording::Transfer)) return;
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("LST", kPlayListFilter));
  // The copy shows nothing when it succeeds; the status pane says it happened.
  if (chosen && tk6200::TransferPlayList(card, chosen->path, ui))
    pane.Append("\n" + TimeOfDayText() + " Play list copied to the card " + card.text);
}

}  // namespace tk6200::gui::card_jobs
