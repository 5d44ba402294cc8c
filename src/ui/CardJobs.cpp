/*
 * Carries a card job from the user's click to its closing message. The button functions ask for a
 * file where one is needed and call the named jobs, which all go through AskAndRunCardJob. There
 * the job is planned, its questions are asked, and only then is it run. A refusal, or any answer
 * but Yes, ends it before RunCardJob is called. All dialogs go through the UserInteraction passed
 * in, and the same opener serves both planning and running.
 */
#include "ui/CardJobs.h"

#include <optional>

namespace tk6200::ui {
namespace {

// What the three card buttons offer in their open dialogs.
constexpr const char* kProfileFilter = "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
// Labels and patterns alternate between the bars, and a double bar ends the list.
constexpr const char* kFirmwareFilter =
    "TK6200 Program Files (*.TK6200)|*.TK6200|All Files (*.*)|*.*||";
constexpr const char* kPlayListFilter = "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";

// A question that erases recordings has its own dialog. Whatever comes back other than kYes counts
// as a refusal.
bool AnsweredYes(const CardQuestion& question, UserInteraction& ui) {
  const MsgResult answer =
      question.erasesRecordings
          ? ui.ConfirmErasingRecordings(question.text)
          : ui.MessageBox(question.text, MsgButtons::kYesNo, MsgIcon::kQuestion);
  return answer == MsgResult::kYes;
}

// The card check of a transfer, before its file is asked for: true when it passed.
bool TransferGuardPasses(const CardChoice& card, UserInteraction& ui) {
  // Run before the file dialog, so that nobody picks a file for a card that is then turned down.
  const CardOutcome guard = CheckCardGuard(card, GuardWording::kTransfer);
  if (!guard.Succeeded()) ui.MessageBox(guard.message);
  return guard.Succeeded();
}

}  // namespace

bool AskAndRunCardJob(CardJobKind job, const CardChoice& card, const std::string& inputPath,
                      StatusPane* pane, UserInteraction& ui, const DeviceOpener& opener) {
  const CardPlan plan = PlanCardJob(job, card, inputPath, opener);
  if (plan.Refused()) {
    ui.MessageBox(plan.refusal.message);
    return false;
  }
  for (const CardQuestion& question : plan.questions) {
    // Questions come in the plan's order, and the first one declined drops the whole job without a
    // further message.
    if (!AnsweredYes(question, ui)) return false;
  }
  CardOutcome outcome;
  {
    // The block ends the wait cursor's life before the closing message is shown.
    WaitCursor wait(ui);
    // The answer of ReportProgress is discarded, so it cannot stop a running job.
    outcome = RunCardJob(
        plan, pane, [&ui](uint64_t done, uint64_t total) { (void)ui.ReportProgress(done, total); },
        opener);
  }
  // An empty message shows no box; the return value still tells the caller how the job ended.
  if (!outcome.message.empty()) ui.MessageBox(outcome.message);
  return outcome.Succeeded();
}

bool FormatCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
                const DeviceOpener& opener) {
  return AskAndRunCardJob(CardJobKind::kFormat, card, {}, pane, ui, opener);
}

bool TransferProfile(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                     UserInteraction& ui, const DeviceOpener& opener) {
  return AskAndRunCardJob(CardJobKind::kTransferProfile, card, profilePath, pane, ui, opener);
}

bool PrepareCard(const CardChoice& card, const std::string& profilePath, StatusPane* pane,
                 UserInteraction& ui, const DeviceOpener& opener) {
  return profilePath.empty() ? FormatCard(card, pane, ui, opener)
                             : TransferProfile(card, profilePath, pane, ui, opener);
}

bool TidyCard(const CardChoice& card, StatusPane* pane, UserInteraction& ui,
              const DeviceOpener& opener) {
  return AskAndRunCardJob(CardJobKind::kTidy, card, {}, pane, ui, opener);
}

bool WriteFirmware(const CardChoice& card, const std::string& imagePath, StatusPane* pane,
                   UserInteraction& ui, const DeviceOpener& opener) {
  return AskAndRunCardJob(CardJobKind::kFirmware, card, imagePath, pane, ui, opener);
}

bool TransferPlayList(const CardChoice& card, const std::string& listPath, UserInteraction& ui,
                      const DeviceOpener& opener) {
  // Passes no status pane, so TransferListButton writes the log line itself.
  return AskAndRunCardJob(CardJobKind::kPlayList, card, listPath, nullptr, ui, opener);
}

void FormatButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  // Needs no file, so a refusal of the card is left to the plan.
  FormatCard(card, &pane, ui);
}

void TransferFileButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  // The card must be chosen before the profile is.
  if (card.Empty()) {
    ui.MessageBox(kNoDeviceSelected);
    return;
  }
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("kvprof", kProfileFilter));
  // A cancelled dialog returns nothing, and the button then ends silently.
  if (chosen) TransferProfile(card, chosen->path, &pane, ui);
}

void TransferFirmwareButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  if (!TransferGuardPasses(card, ui)) return;
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("TK6200", kFirmwareFilter));
  if (chosen) WriteFirmware(card, chosen->path, &pane, ui);
}

// The transfer runs inside the condition below: a cancelled dialog skips it, and the pane gets its
// line only after the copy succeeded.
void TransferListButton(const CardChoice& card, StatusPane& pane, UserInteraction& ui) {
  if (!TransferGuardPasses(card, ui)) return;
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("LST", kPlayListFilter));
  // The copy shows nothing when it succeeds; the status pane says it happened.
  if (chosen && TransferPlayList(card, chosen->path, ui))
    pane.Append("\n" + TimeOfDayText() + " Play list copied to the card " + card.text);
}

}  // namespace tk6200::ui
