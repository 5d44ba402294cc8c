#include <string>

#include "app/Pause.h"
#include "app/TextFormat.h"
#include "card/fat/FatFormat.h"
#include "card/fat/VolumeLayout.h"
#include "card/operations/CardMessages.h"
#include "card/operations/FormatFat32Volume.h"
#include "card/operations/InputFile.h"
#include "card/pipeline/CardJob.h"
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
                 const CardProgress& progress, const DeviceOpener& opener) {
  OperationLog log(pane);  // empties the log file
  log.WriteLineOnNewLine(TimeOfDayText() + " Format started!");
  // The format of a large card reads and writes tens of megabytes of FAT: the window
  // shows how far it is. It cannot be stopped half-way.
  auto report = [&progress](uint64_t done, uint64_t total) {
    if (progress) progress(done, total);
  };
  bool formatted = FormatFat32Volume(log, drive, profilePath, opener, report);
  int pause = CardPauseMs(CardPause::kFormat);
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

// The questions of the jobs that erase the card: what no archive holds, then the job's own.
void AskBeforeErasing(CardPlan& plan, const char* confirmation) {
  if (auto question = EraseRecordingsQuestion(plan.card))
    plan.questions.push_back({*question, /*erasesRecordings=*/true});
  plan.questions.push_back({Confirmation(confirmation, plan.card.text)});
}

CardOutcome RunTidy(const CardPlan& plan, StatusPane* pane, const DeviceOpener& opener) {
  WriteVerifier verifier(opener, "FATs, FSInfo and root folder");
  // PROFILE.INI goes first when the card has one; otherwise only the label stays.
  CardOutcome clean = RunCleanStage(plan.card.root, "PROFILE.INI", pane, /*onlyIfPresent=*/true,
                                    opener, &verifier);
  if (clean.Succeeded()) clean.message = kRemoveCard;
  return clean;
}

}  // namespace

void PlanPrepareJob(CardPlan& plan) {
  const bool tidy = plan.job == CardJobKind::kTidy;
  plan.refusal = CheckCardGuard(plan.card, tidy ? GuardWording::kPipeline : GuardWording::kFormat);
  if (plan.Refused()) return;
  // A profile that is no readable regular file (a pipe, a folder), or no collection the
  // card check would accept as PROFILE.INI, is refused before the card is asked about,
  // let alone formatted.
  if (plan.job == CardJobKind::kTransferProfile) {
    if (std::string message = CheckProfileCollectionInput(plan.inputPath); !message.empty()) {
      plan.refusal = {CardResult::kBadInput, message};
      return;
    }
  }
  AskBeforeErasing(plan, tidy ? kTidyConfirmation : kFormatConfirmation);
}

CardOutcome RunPrepareJob(const CardPlan& plan, StatusPane* pane, const CardProgress& progress,
                          const DeviceOpener& opener) {
  if (plan.job == CardJobKind::kTidy) return RunTidy(plan, pane, opener);
  const std::string profilePath =
      plan.job == CardJobKind::kTransferProfile ? plan.inputPath : std::string();
  bool formatted = false;
  CardOutcome clean{CardResult::kClearFailed, {}};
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
    formatted = FormatStage(plan.card.root, profilePath, pane, progress, verifier.Opener());
    if (!formatted) tooSmall = TooSmallForFat32(plan.card.root, held.Opener());
    // The Windows program stopped here on systems older than it was tested on; there is
    // no such test on this platform.
    if (formatted)
      clean = RunCleanStage(plan.card.root, profilePath, pane, false, held.Opener(), &verifier);
  }
  if (!formatted) return {CardResult::kFormatFailed, WithReason(kFormatFailedText, tooSmall)};
  if (clean.Succeeded()) clean.message = kRemoveCard;
  return clean;
}

}  // namespace tk6200
