#include <string>

#include "app/Pause.h"
#include "app/TextFormat.h"
#include "card/CardOperations.h"
#include "card/format/FormatVolumeWmi.h"
#include "card/pipeline/CardMessages.h"
#include "card/pipeline/CleanStage.h"

namespace tk6200 {
namespace {

// The confirmation is formatted into a buffer of 500 bytes.
std::string Confirmation(const char* format, const std::string& cardText) {
  std::string text = FormatText(format, cardText.c_str());
  if (text.size() > 499) text.resize(499);
  return text;
}

bool FormatStage(const std::string& drive, const std::string& profilePath, StatusPane* pane) {
  OperationLog log(pane);  // empties the log file
  log.WriteLineOnNewLine(TimeOfDayText() + " Format started!");
  bool formatted = FormatVolumeWmi(log, drive, profilePath);
  int pause = CardPauseMs(CardPause::Format);
  log.WriteLineOnNewLine(TimeOfDayText() + " Please wait (format) " + IntText(pause) + " ms");
  PauseMs(pause);
  return formatted;
}

}  // namespace

bool PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui) {
  if (!PassesCardGuard(card, ui, GuardWording::Pipeline)) return false;
  if (ui.MessageBox(Confirmation(kFormatConfirmation, card.text), MsgButtons::YesNo,
                    MsgIcon::Question) != MsgResult::Yes)
    return false;

  WaitCursor wait(ui);
  if (!FormatStage(card.root, profilePath, pane)) {
    ui.MessageBox(kFormatFailed);
    return false;
  }
  // The Windows program stopped here on systems older than it was tested on; there is no
  // such test on this platform.
  bool clean = RunCleanStage(card.root, profilePath, pane, ui);
  if (clean) ui.MessageBox(kRemoveCard);
  return clean;
}

bool TidyCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui) {
  if (!PassesCardGuard(card, ui, GuardWording::Pipeline)) return false;
  if (ui.MessageBox(Confirmation(kTidyConfirmation, card.text), MsgButtons::YesNo,
                    MsgIcon::Question) != MsgResult::Yes)
    return false;
  WaitCursor wait(ui);
  // PROFILE.INI goes first when the card has one; otherwise only the label stays.
  bool clean = RunCleanStage(card.root, "PROFILE.INI", pane, ui, /*onlyIfPresent=*/true);
  if (clean) ui.MessageBox(kRemoveCard);
  return clean;
}

bool TransferProfileButton(const CardChoice& card, StatusPane* pane, UserInteraction& ui) {
  if (card.Empty()) {
    ui.MessageBox(kNoDeviceSelected);
    return false;
  }
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("kvprof", kProfileFilter));
  if (!chosen) return false;
  WaitCursor wait(ui);
  return PrepareCard(card, chosen->path, pane, ui);
}

}  // namespace tk6200
