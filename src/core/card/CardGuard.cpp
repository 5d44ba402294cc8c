#include "card/CardGuard.h"

#include "platform/CardAccess.h"
#include "platform/CardList.h"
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
  if (GetCardFileSystem(card.root) != "FAT32") {
    ui.MessageBox(wording == GuardWording::Pipeline ? kNotFat32Pipeline : kNotFat32Transfer);
    return false;
  }
  return true;
}

}  // namespace tk6200
