#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "card/CardGuard.h"
#include "card/pipeline/CardJob.h"
#include "device/BlockDevice.h"
#include "support/ScratchFolder.h"
#include "support/SparseDevice.h"

namespace tk6200::fuzz {

// What every card target shares: the volume in memory that the operations open, the
// card choice that passes the card checks, and the property check.
//
// The card checks look at a path (a regular file, writable, FAT32 by its boot sector),
// so the choice names a formatted image file in the scratch folder; the operations then
// open the in-memory volume instead, through the opener. Card pauses are off, and the
// operation log goes to the scratch folder.
class CardFuzz {
 public:
  static CardFuzz& Get();

  SparseDevice& Volume() { return volume_; }
  const ScratchFolder& Scratch() const { return scratch_; }
  const CardChoice& Card() const { return card_; }
  DeviceOpener Opener();
  // A card job planned and run on the volume, every question answered Yes (the person
  // who confirms every step); true when it succeeded.
  bool RunJob(CardJobKind job, const std::string& inputPath = {});

  // Puts the input onto the volume with a sane boot sector (see LoadCardImage) and keeps
  // a copy of the card as it was; false when the input holds no boot sector.
  bool Load(const uint8_t* data, std::size_t size);
  // Load, then damage the boot sector so that only its backup (the sane sector, put in
  // the backup's place) contradicts it: `how` picks the damage, FAT counts 0 to 3 among
  // them. The card as it was is the damaged one.
  bool LoadWithContradictedBoot(const uint8_t* data, std::size_t size, uint8_t how);
  // Why the card as loaded is no FAT32 file system by the check's own test; empty when
  // it is one. A writer that succeeds must have had one.
  std::string LoadedMountFault();
  // Whether the in-process check (FAT copies, chains, directory entries, FSInfo count)
  // calls the card consistent as it was loaded. Checked once, when first asked: the
  // check is the dearest part of a run.
  bool WasConsistent();
  // Fails the run when an operation that reported success left an inconsistent card,
  // unless the card was inconsistent before and anyCard is false (the findings are
  // printed). With TK6200_FUZZ_RESULT_IMAGE set, the result of a successful run on a
  // consistent card (any card with anyCard) is saved there for fsck.fat, the card as it was beside
  // it (".before").
  void CheckResult(bool succeeded, bool anyCard = false);

 private:
  CardFuzz();
  ScratchFolder scratch_;
  SparseDevice volume_;
  SparseDevice loaded_;
  std::optional<bool> wasConsistent_;
  CardChoice card_;
};

}  // namespace tk6200::fuzz
