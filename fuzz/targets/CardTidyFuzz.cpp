// "Tidy" of a card: asked and confirmed, then PROFILE.INI (when the card has one) first
// after the label with its content kept, nothing else in the root, the card consistent
// when it was before.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/CardOperations.h"
#include "card/operations/RootCleanup.h"
#include "support/CardFuzz.h"
#include "support/CleanedRoot.h"
#include "support/FuzzCheck.h"
#include "support/VolumeView.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (!card.Load(data, size)) return 0;
  std::optional<std::vector<uint8_t>> profile;
  {
    fuzz::VolumeView before(card.Volume());
    for (const fat::DirEntry& entry : before.Root().entries)
      if (!profile && !entry.IsLabel() && !entry.IsDirectory() &&
          RootCleanup::IsProfileSlot(entry.shortField.data()))
        profile = before.Content(entry);
  }
  fuzz::YesInteraction ui;
  const bool tidy = TidyCard(card.Card(), nullptr, ui, card.Opener());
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
