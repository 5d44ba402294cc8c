// "Tidy" of a card: asked and confirmed, then PROFILE.INI (when the card has one) first
// after the label with its content kept, nothing else in the root, the card consistent
// when it was before.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/pipeline/CardJob.h"
#include "card/operations/RootCleanup.h"
#include "support/CardFuzz.h"
#include "support/CardImage.h"
#include "support/CleanedRoot.h"
#include "support/FuzzCheck.h"
#include "support/VolumeView.h"

using namespace tk6200;

namespace {

// Root entries with every attribute: an odd-sized input puts its last byte as the
// attribute of one of the first root slots (the root's cluster starts the data region
// when it is cluster 2).
std::vector<uint8_t> WithAttribute(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (size % 2 == 0 || size < fuzz::kImageDataOffset + 8 * 32 + 1) return bytes;
  const std::size_t slot = bytes[size - 2] % 8;
  bytes[fuzz::kImageDataOffset + slot * 32 + 11] = bytes[size - 1];
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  const std::vector<uint8_t> input = WithAttribute(data, size);
  // Every other input has a boot sector that only its backup contradicts.
  const bool contradicted = size > 0 && data[0] % 2 == 1;
  if (contradicted ? !card.LoadWithContradictedBoot(input.data(), input.size(), data[size - 1])
                   : !card.Load(input.data(), input.size()))
    return 0;
  std::optional<std::vector<uint8_t>> profile;
  {
    // PROFILE.INI itself, else the first file whose name starts with PROFILE.
    fuzz::VolumeView before(card.Volume());
    for (bool exact : {true, false})
      for (const fat::DirEntry& entry : before.Root().entries)
        if (!profile && !entry.IsLabel() && !entry.IsDirectory() &&
            (exact ? RootCleanup::IsProfileIniSlot(entry.shortField.data())
                   : RootCleanup::IsProfileSlot(entry.shortField.data())))
          profile = before.Content(entry);
  }
  const bool tidy = card.RunJob(CardJobKind::kTidy);
  FUZZ_CHECK(!tidy || card.LoadedMountFault().empty(),
             "tidy writes only to what the card check calls FAT32");
  card.CheckResult(tidy);
  if (!tidy) return 0;
  fuzz::CheckCleanedRoot(card.Volume(), true);
  if (profile && card.WasConsistent()) {
    fuzz::VolumeView after(card.Volume());
    std::optional<std::vector<uint8_t>> kept;
    for (const fat::DirEntry& entry : after.Root().entries)
      if (!entry.IsLabel()) kept = after.Content(entry);
    FUZZ_CHECK(kept == profile, "the card's profile keeps its content");
  }
  return 0;
}
