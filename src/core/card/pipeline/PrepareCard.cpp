#include <string>

#include "app/Pause.h"
#include "app/TextFormat.h"
#include "card/CardOperations.h"
#include "card/fat/FatFormat.h"
#include "card/fat/VolumeLayout.h"
#include "card/operations/CardMessages.h"
#include "card/operations/FormatFat32Volume.h"
#include "card/operations/InputFile.h"
#include "card/pipeline/CleanStage.h"
#include "card/pipeline/EraseGuard.h"
#include "card/pipeline/HeldCard.h"
#include "card/verify/WriteVerifier.h"

namespace tk6200 {
namespace {

// The confirmation is formatted into a buffer of 500 bytes.
std::string Confirmation(const char* format, const std::string& cardText) {
  std::string text = FormatText(format, cardText.c_str());
  if (text.size() > 499) text.resize(499);
  return text;
}

bool FormatStage(const std::string& drive, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui, const DeviceOpener& opener) {
  OperationLog log(pane);  // empties the log file
  log.WriteLineOnNewLine(TimeOfDayText() + " Format started!");
  // The format of a large card reads and writes tens of megabytes of FAT: the window
  // shows how far it is. It cannot be stopped half-way, so a request to stop is not
  // heeded here.
  auto progress = [&ui](uint64_t done, uint64_t total) { (void)ui.ReportProgress(done, total); };
  bool formatted = FormatVolumeWmi(log, drive, profilePath, opener, progress);
  int pause = CardPauseMs(CardPause::Format);
  log.WriteLineOnNewLine(TimeOfDayText() + " Please wait (format) " + IntText(pause) + " ms");
  PauseMs(pause);
  return formatted;
}

// Why a format failed when the card is too small for FAT32 (formatting cannot help it);
// empty otherwise. Asked through the held card: no second open.
std::string TooSmallForFat32(const std::string& root, const DeviceOpener& opener) {
  OpenResult opened = opener(root, false);
  if (!opened.device) return {};
  const uint64_t bytes = opened.device->Size();
  opened.device->Close();
  const uint64_t sectors = bytes / fat::kSectorBytes;
  if (sectors > 0xFFFFFFFFull || fat::ChooseFat32Layout(static_cast<uint32_t>(sectors))) return {};
  return "The card " + root + " holds " + std::to_string(bytes / (1024 * 1024)) +
         " MiB: too small for FAT32, which the recorder needs (at least 33 MiB). Nothing was "
         "written; use a larger card.";
}

}  // namespace

bool PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui, const DeviceOpener& opener) {
  if (!PassesCardGuard(card, ui, GuardWording::Format)) return false;
  // A profile that is no readable regular file (a pipe, a folder), or no collection the
  // card check would accept as PROFILE.INI, is refused before the card is asked about,
  // let alone formatted.
  if (!profilePath.empty()) {
    if (std::string message = CheckProfileCollectionInput(profilePath); !message.empty()) {
      ui.MessageBox(message);
      return false;
    }
  }
  if (!MayEraseRecordings(card, ui)) return false;
  if (ui.MessageBox(Confirmation(kFormatConfirmation, card.text), MsgButtons::YesNo,
                    MsgIcon::Question) != MsgResult::Yes)
    return false;

  WaitCursor wait(ui);
  bool formatted = false;
  bool clean = false;
  std::string tooSmall;
  {
    // The card is opened and locked once for the format, the copy of the profile and
    // the clean stage, which mounts the new volume afresh; it is given back before the
    // closing message. Every write of both stages is read back before the card is ejected.
    HeldCard held(opener);
    WriteVerifier verifier(held.Opener(),
                           profilePath.empty()
                               ? "boot sectors, FSInfo, FATs and root folder"
                               : "boot sectors, FSInfo, FATs, root folder and PROFILE.INI");
    formatted = FormatStage(card.root, profilePath, pane, ui, verifier.Opener());
    if (!formatted) tooSmall = TooSmallForFat32(card.root, held.Opener());
    // The Windows program stopped here on systems older than it was tested on; there is
    // no such test on this platform.
    if (formatted)
      clean = RunCleanStage(card.root, profilePath, pane, ui, false, held.Opener(), &verifier);
  }
  if (!formatted) {
    ui.MessageBox(WithReason(kFormatFailed, tooSmall));
    return false;
  }
  if (clean) ui.MessageBox(kRemoveCard);
  return clean;
}

bool FormatCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
                const DeviceOpener& opener) {
  return PrepareCard(card, std::string(), pane, ui, opener);
}

bool TransferProfile(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                     UserInteraction& ui, const DeviceOpener& opener) {
  return PrepareCard(card, profilePath, pane, ui, opener);
}

bool TidyCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
              const DeviceOpener& opener) {
  if (!PassesCardGuard(card, ui, GuardWording::Pipeline)) return false;
  if (!MayEraseRecordings(card, ui)) return false;
  if (ui.MessageBox(Confirmation(kTidyConfirmation, card.text), MsgButtons::YesNo,
                    MsgIcon::Question) != MsgResult::Yes)
    return false;
  WaitCursor wait(ui);
  WriteVerifier verifier(opener, "FATs, FSInfo and root folder");
  // PROFILE.INI goes first when the card has one; otherwise only the label stays.
  bool clean =
      RunCleanStage(card.root, "PROFILE.INI", pane, ui, /*onlyIfPresent=*/true, opener, &verifier);
  if (clean) ui.MessageBox(kRemoveCard);
  return clean;
}

}  // namespace tk6200
