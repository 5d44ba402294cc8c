#include <filesystem>

#include "card/CardOperations.h"
#include "card/operations/CardMessages.h"
#include "card/operations/FirmwareTransfer.h"
#include "card/operations/InputFile.h"
#include "card/operations/RootFileCopy.h"
#include "card/session/CardSession.h"
#include "card/verify/WriteVerifier.h"

namespace tk6200 {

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
  // The play list is checked before the card is touched: a pipe or folder is no list.
  if (CheckInputFile(listPath) != 0) {
    ui.MessageBox("Unable to read file '" + listPath + "'!");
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
    if (folder.Open(card.root, true, verifier.Opener()) != 0) {
      ui.MessageBox(kCopyFailed);
      return false;
    }
    if (folder.Has(name) &&
        ui.MessageBox(kOverwriteOnCard, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
      return false;
    if (folder.Copy(listPath, name) != 0) {
      ui.MessageBox(kCopyFailed);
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
