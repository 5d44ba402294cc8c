#include <filesystem>
#include <memory>

#include "card/CardOperations.h"
#include "card/engine/Fat32Disk.h"
#include "card/pipeline/CardMessages.h"
#include "card/rootfile/CardRootFile.h"

namespace tk6200 {

bool TransferFirmwareButton(const CardChoice& card, StatusPane* pane, UserInteraction& ui) {
  if (!PassesCardGuard(card, ui, GuardWording::Transfer)) return false;
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("TK6200", kFirmwareFilter));
  if (!chosen) return false;

  WaitCursor wait(ui);
  auto disk = std::make_unique<Fat32DiskCls>(pane);
  int result = disk->TransferFirmware(card.root, chosen->path);
  disk.reset();  // finds the card closed already; closes the log file
  return result == 0;
}

bool TransferPlayListButton(const CardChoice& card, UserInteraction& ui) {
  if (!PassesCardGuard(card, ui, GuardWording::Transfer)) return false;
  auto chosen = ui.ChooseFile(OpenExistingFileRequest("LST", kPlayListFilter));
  if (!chosen) return false;

  WaitCursor wait(ui);
  // The play list goes to the card's root folder under its own name.
  const std::string name = std::filesystem::path(chosen->path).filename().string();
  if (CardRootHasFile(card.root, name) &&
      ui.MessageBox(kOverwriteOnCard, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
    return false;
  if (CopyFileToCardRoot(card.root, chosen->path, name) != 0) {
    ui.MessageBox(kCopyFailed);
    return false;
  }
  return true;
}

}  // namespace tk6200
