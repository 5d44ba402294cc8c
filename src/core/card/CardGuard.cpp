#include "card/CardGuard.h"

#include "card/CardList.h"
#include "platform/CardAccess.h"
#include "platform/CardTargetPolicy.h"

namespace tk6200 {

CardOutcome CheckCardGuard(const CardChoice& card, GuardWording wording) {
  if (card.Empty()) return {CardResult::kNoCardSelected, kNoDeviceSelected};
  // A card that is no card, or that cannot be opened, must not be reported as a card
  // without FAT32: the user could then not tell what to do.
  if (auto refusal = RefuseCardTarget(card.root)) return {CardResult::kNotACard, *refusal};
  if (int error = CheckCardAccess(card.root, true); error != 0)
    return {CardResult::kNoAccess, DescribeCardAccessFailure(card.root, error)};
  const std::string fileSystem = GetCardFileSystem(card.root);
  if (fileSystem == "FAT32") return {};
  // Cards of up to 2 GB come FAT16 from the shop; a new or wiped card holds nothing.
  if (wording == GuardWording::kFormat &&
      (fileSystem == "FAT16" || fileSystem == "FAT12" || fileSystem.empty()))
    return {};
  const std::string found = fileSystem.empty() ? "no file system" : fileSystem;
  return {CardResult::kNotFat32,
          std::string(wording == GuardWording::kTransfer ? kNotFat32Transfer : kNotFat32Pipeline) +
              "\r\nThe card holds " + found + ". " + kFormatHint};
}

}  // namespace tk6200
