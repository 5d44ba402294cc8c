#include <cerrno>
#include <cstring>
#include <filesystem>

#include "card/operations/CardMessages.h"
#include "card/operations/CardRootFolder.h"
#include "card/operations/FirmwareTransfer.h"
#include "card/operations/InputFile.h"
#include "card/pipeline/CardJob.h"
#include "card/session/CardSession.h"
#include "card/verify/WriteVerifier.h"
#include "platform/CardAccess.h"

namespace tk6200 {
namespace {

// Why the card's root folder could not be opened for a copy, and what to do.
std::string OpenFailure(const std::string& root, int error, const CardRootFolder& folder) {
  if (error == EINVAL && !folder.MountFault().empty())
    return "No FAT32 file system: " + folder.MountFault() + ". " + kNoFat32Advice;
  if (error == EBUSY || error == EAGAIN)
    return "The memory card " + root +
           " is in use by another program or run of this program: wait until it has "
           "finished, then try again.";
  if (error == EIO)
    return "The root folder of the card cannot be read: the card is damaged. Nothing was "
           "written; repair the card (fsck.fat) or format it.";
  return DescribeCardAccessFailure(root, error);
}

// Why the copy onto the card failed, and what to do.
std::string CopyFailure(const std::string& name, int error) {
  switch (error) {
    case ENOSPC:
      return "The card or its root folder is full: nothing was changed. Remove files from "
             "the card or format it.";
    case EISDIR:
      return "A folder on the card is called " + name + ": rename the list or tidy the card.";
    case EACCES:
      return name + " on the card is read only: nothing was changed.";
    case EINVAL:
      return "FAT cannot hold the name " + name + ": rename the list.";
    default:
      return "Writing to the card failed (" + std::string(std::strerror(error)) +
             "): the card may be damaged or failing; check it (tk6200 check) or format it.";
  }
}

// The play list's name on the card: its own. (Read as UTF-8: on Windows a plain char path
// would be taken in the ANSI code page.)
std::string NameOnCard(const std::string& listPath) {
  const std::u8string name8 =
      std::filesystem::path(std::u8string(listPath.begin(), listPath.end())).filename().u8string();
  return std::string(name8.begin(), name8.end());
}

CardOutcome RunFirmware(const CardPlan& plan, StatusPane* pane, const DeviceOpener& opener) {
  OperationLog log(pane);
  WriteVerifier verifier(opener, "the firmware image");
  CardSession session(log, verifier.Opener());
  session.VerifyBeforeRelease(&verifier);
  // The transfer closes the session, which reads back what it wrote.
  const bool written = TransferFirmware(session, plan.card.root, plan.inputPath) == 0;
  if (session.ReadBackFailed()) return {CardResult::kReadBackFailed, kReadBackFailedText};
  if (!written) return {CardResult::kFirmwareFailed, {}};
  return {};
}

CardOutcome RunPlayList(const CardPlan& plan, const DeviceOpener& opener) {
  const std::string name = NameOnCard(plan.inputPath);
  WriteVerifier verifier(opener, "the play list, its root folder entry and the FATs");
  {
    CardRootFolder folder;
    if (int error = folder.Open(plan.card.root, true, verifier.Opener()); error != 0)
      return {CardResult::kCopyFailed,
              WithReason(kCopyFailedText, OpenFailure(plan.card.root, error, folder))};
    if (int error = folder.Copy(plan.inputPath, name); error != 0)
      return {CardResult::kCopyFailed, WithReason(kCopyFailedText, CopyFailure(name, error))};
  }
  // The copy flushed and closed the card: what it wrote is read back from the medium.
  if (!verifier.Verify(plan.card.root, nullptr))
    return {CardResult::kReadBackFailed, verifier.Message()};
  return {};
}

}  // namespace

void PlanTransferJob(CardPlan& plan, const DeviceOpener& opener) {
  plan.refusal = CheckCardGuard(plan.card, GuardWording::kTransfer);
  if (plan.Refused() || plan.job != CardJobKind::kPlayList) return;
  // The play list is checked before the card is touched, as the card check and
  // `playlist show` read one: a pipe, a folder or a file of another length is no list.
  if (std::string message = CheckPlayListInput(plan.inputPath); !message.empty()) {
    plan.refusal = {CardResult::kBadInput, message};
    return;
  }
  // The root folder is read for the question; the run opens it again to write.
  CardRootFolder folder;
  if (int error = folder.Open(plan.card.root, false, opener); error != 0) {
    plan.refusal = {CardResult::kCopyFailed,
                    WithReason(kCopyFailedText, OpenFailure(plan.card.root, error, folder))};
    return;
  }
  if (folder.Has(NameOnCard(plan.inputPath))) plan.questions.push_back({kOverwriteOnCard});
}

CardOutcome RunTransferJob(const CardPlan& plan, StatusPane* pane, const DeviceOpener& opener) {
  return plan.job == CardJobKind::kFirmware ? RunFirmware(plan, pane, opener)
                                            : RunPlayList(plan, opener);
}

}  // namespace tk6200
