// The boot-sector and FSInfo check and the mount of a card, on the boot sector as the
// input gives it and on one brought into a FAT32 range. What the independent check calls
// consistent, the mount must read whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/OperationLog.h"
#include "card/VolumeProbe.h"
#include "card/check/CardReadiness.h"
#include "card/session/CardSession.h"
#include "support/CardFuzz.h"
#include "support/CardImage.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

std::FILE* NullLog() {
  static std::FILE* file = std::fopen("/dev/null", "w");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (size >= fat::kSectorBytes) {
    const fat::BootSector boot = fat::DecodeBootSector(data);
    (void)fat::IsPlausibleFatVolume(boot);
    (void)ProbeFat32BootSector(data, size);
  }
  for (const bool sane : {false, true}) {
    if (!(sane ? card.Load(data, size) : fuzz::LoadCardImage(card.Volume(), data, size, false)))
      return 0;
    // The independent check walks untrusted cards too: it runs on every sane one.
    const bool consistent = sane && card.WasConsistent();
    OperationLog log(nullptr, NullLog());
    CardSession session(log, card.Opener());
    const bool mounted = session.Mount("card");
    FUZZ_CHECK(!mounted || !sane || card.LoadedMountFault().empty(),
               "the mount takes only what the card check calls FAT32");
    if (!mounted) continue;
    fat::AllocationTable& table = *session.Table();
    for (const fat::DirEntry& entry : session.Root()->List().entries) {
      FUZZ_CHECK(
          entry.firstSlot <= entry.shortSlot && entry.shortSlot < session.Root()->SlotCount(),
          "an entry's slots lie within its directory");
      (void)entry.ShortName();
      if (entry.IsLabel() || entry.firstCluster == 0) continue;
      const fat::ChainWalk chain = table.Chain(entry.firstCluster);
      if (consistent) FUZZ_CHECK(chain.Ok(), "the chains of a consistent card walk to their end");
    }
  }
  // Boot sectors that only the backup contradicts: the check and the mount refuse them
  // alike, whatever the damage.
  if (size > 0 && card.LoadWithContradictedBoot(data, size, data[size - 1])) {
    OperationLog log(nullptr, NullLog());
    CardSession session(log, card.Opener());
    const bool mounted = session.Mount("card");
    auto device = card.Volume().Open();
    const CardReadiness readiness = CheckCardReadiness(*device);
    // The mount may refuse more (a damaged root chain, FAT entry 1 cleared), never less.
    FUZZ_CHECK(!mounted || card.LoadedMountFault().empty(),
               "the mount refuses what the mountability test refuses");
    FUZZ_CHECK(readiness.fat32 == card.LoadedMountFault().empty(),
               "the check calls FAT32 exactly what the mountability test takes");
  }
  return 0;
}
