// The format of an existing volume ("Format", and "Transfer file" with a profile): on
// success the card is consistent whatever it held before, keeps its size, and its root
// holds the label and, with a profile, PROFILE.INI with the profile's bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "card/pipeline/CardJob.h"
#include "support/CardFuzz.h"
#include "support/CleanedRoot.h"
#include "support/FuzzCheck.h"
#include "support/VolumeView.h"

using namespace tk6200;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (size < 2) return 0;
  // The last two bytes: a profile of 32 bytes per unit (none for 0) and its fill.
  const std::size_t records = data[size - 2] % 11;
  std::vector<uint8_t> profile(records * 32);
  for (std::size_t i = 0; i < profile.size(); ++i)
    profile[i] = static_cast<uint8_t>(data[size - 1] + i * 13);
  if (!card.Load(data, size - 2)) return 0;
  const uint64_t volumeSize = card.Volume().Size();

  bool prepared = false;
  if (records == 0) {
    prepared = card.RunJob(CardJobKind::kFormat);
  } else {
    card.Scratch().Write("night.kvprof", profile.data(), profile.size());
    prepared = card.RunJob(CardJobKind::kTransferProfile, card.Scratch().File("night.kvprof"));
  }
  card.CheckResult(prepared, /*anyCard=*/true);
  if (!prepared) return 0;
  FUZZ_CHECK(card.Volume().Size() == volumeSize, "the format keeps the volume's size");
  fuzz::CheckCleanedRoot(card.Volume(), records != 0);
  if (records == 0) return 0;
  fuzz::VolumeView view(card.Volume());
  const auto file = view.Find("PROFILE.INI");
  FUZZ_CHECK(file && view.Content(*file) == profile, "PROFILE.INI holds the profile's bytes");
  return 0;
}
