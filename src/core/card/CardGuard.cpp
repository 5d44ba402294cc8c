#include "card/CardGuard.h"

#include "platform/CardList.h"

namespace tk6200 {

bool PassesCardGuard(const CardChoice& card, UserInteraction& ui, GuardWording wording) {
  if (card.Empty()) {
    ui.MessageBox(kNoDeviceSelected);
    return false;
  }
  if (GetCardFileSystem(card.root) != "FAT32") {
    ui.MessageBox(wording == GuardWording::Pipeline ? kNotFat32Pipeline : kNotFat32Transfer);
    return false;
  }
  return true;
}

}  // namespace tk6200
