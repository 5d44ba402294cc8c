// The clean stage of card preparation on whatever card the input makes: PROFILE.INI
// after the label, every other root entry gone, the card consistent when it was before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "card/pipeline/CleanStage.h"
#include "support/CardFuzz.h"
#include "support/CleanedRoot.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (size == 0) return 0;
  // The last byte says whether a profile was put on the card before the stage.
  const bool withProfile = (data[size - 1] & 1) != 0;
  if (!card.Load(data, size - 1)) return 0;
  const bool clean = RunCleanStage(card.Card().root, withProfile ? "PROFILE.INI" : "", nullptr,
                                   false, card.Opener())
                         .Succeeded();
  card.CheckResult(clean);
  if (clean) fuzz::CheckCleanedRoot(card.Volume(), withProfile);
  return 0;
}
