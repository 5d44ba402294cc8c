#include <cerrno>
#include <cstring>
#include <filesystem>

#include "card/CardOperations.h"
#include "card/operations/CardMessages.h"
#include "card/operations/CardRootFolder.h"
#include "card/operations/FirmwareTransfer.h"
#include "card/operations/InputFile.h"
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

}  // namespace

bool WriteFirmware(const CardChoice& card, const std::string& imagePath, StatusPane* pane,
                   UserInteraction& ui, const DeviceOpener& opener) {
  if (!PassesCardGuard(card, ui, GuardWording::Transfer)) return false;
  WaitCursor wait(ui);
  OperationLog log(pane);
  WriteVerifier verifier(opener, "the firmware image");
  CardSession session(log, verifier.Opener());
  session.VerifyBeforeRelease(&verifier);
  bool written = TransferFirmware(session, card.root, imagePath) == 0;
  if (session.ReadBackFailed()) ui.MessageBox(kReadBackFailed);
  return written;
}

bool TransferPlayList(const CardChoice& card, const std::string& listPath, UserInteraction& ui,
                      const DeviceOpener& opener) {
  if (!PassesCardGuard(card, ui, GuardWording::Transfer)) return false;
  WaitCursor wait(ui);
  // The play list is checked before the card is touched, as the card check and
  // `playlist show` read one: a pipe, a folder or a file of another length is no list.
  if (std::string message = CheckPlayListInput(listPath); !message.empty()) {
    ui.MessageBox(message);
    return false;
  }
  // The play list goes to the card's root folder under its own name; the card is opened
  // and read once for the question and the copy.
  // (Read as UTF-8: on Windows a plain char path would be taken in the ANSI code page.)
  const std::u8string name8 =
      std::filesystem::path(std::u8string(listPath.begin(), listPath.end())).filename().u8string();
  const std::string name(name8.begin(), name8.end());
  WriteVerifier verifier(opener, "the play list, its root folder entry and the FATs");
  {
    CardRootFolder folder;
    if (int error = folder.Open(card.root, true, verifier.Opener()); error != 0) {
      ui.MessageBox(WithReason(kCopyFailed, OpenFailure(card.root, error, folder)));
      return false;
    }
    if (folder.Has(name) &&
        ui.MessageBox(kOverwriteOnCard, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
      return false;
    if (int error = folder.Copy(listPath, name); error != 0) {
      ui.MessageBox(WithReason(kCopyFailed, CopyFailure(name, error)));
      return false;
    }
  }
  // The copy flushed and closed the card: what it wrote is read back from the medium.
  if (!verifier.Verify(card.root, nullptr)) {
    ui.MessageBox(verifier.Message());
    return false;
  }
  return true;
}

}  // namespace tk6200
