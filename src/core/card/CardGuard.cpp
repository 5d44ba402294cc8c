#include "card/CardGuard.h"

#include "card/CardList.h"
#include "platform/CardAccess.h"
#include "platform/CardTargetPolicy.h"

namespace tk6200 {

bool PassesCardGuard(const CardChoice& card, UserInteraction& ui, GuardWording wording) {
  if (card.Empty()) {
    ui.MessageBox(kNoDeviceSelected);
    return false;
  }
  // A card that is no card, or that cannot be opened, must not be reported as a card
  // without FAT32: the user could then not tell what to do.
  if (auto refusal = RefuseCardTarget(card.root)) {
    ui.MessageBox(*refusal);
    return false;
  }
  if (int error = CheckCardAccess(card.root, true); error != 0) {
    ui.MessageBox(DescribeCardAccessFailure(card.root, error));
    return false;
  }
  const std::string fileSystem = GetCardFileSystem(card.root);
  if (fileSystem == "FAT32") return true;
  // Cards of up to 2 GB come FAT16 from the shop; a new or wiped card holds nothing.
  if (wording == GuardWording::Format &&
      (fileSystem == "FAT16" || fileSystem == "FAT12" || fileSystem.empty()))
    return true;
  const std::string found = fileSystem.empty() ? "no file system" : fileSystem;
  ui.MessageBox(
      std::string(wording == GuardWording::Transfer ? kNotFat32Transfer : kNotFat32Pipeline) +
      "\r\nThe card holds " + found + ". " + kFormatHint);
  return false;
}

}  // namespace tk6200
