// A file copied into the card's root folder, as "Transfer play list" does (and the
// profile transfer after its format): on success the card holds the file under its name
// with the host file's bytes, every other file keeps its content, and a consistent card
// stays consistent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/pipeline/CardJob.h"
#include "card/fat/DirectoryNames.h"
#include "support/CardFuzz.h"
#include "support/FuzzCheck.h"
#include "support/VolumeView.h"

using namespace tk6200;

namespace {

// Names as users give them: 8.3 and long, the profile's, a recording's, one that differs
// from a file on the seed cards only in letter case.
constexpr const char* kNames[] = {"NIGHT.LST", "PROFILE.INI",    "A long play list name.lst",
                                  "r0001.wav", "Nacht 2024.lst", "LIST.LST"};
constexpr std::size_t kParameterBytes = 4;

using Files = std::vector<std::pair<std::string, std::optional<std::vector<uint8_t>>>>;

// Every file of the root but the one named, with its content.
Files OtherFiles(fuzz::SparseDevice& volume, const std::string& name) {
  fuzz::VolumeView view(volume);
  Files files;
  for (const fat::DirEntry& entry : view.Root().entries) {
    if (entry.IsLabel() || entry.IsDirectory()) continue;
    const auto named = view.Find(name);
    if (named && named->shortSlot == entry.shortSlot) continue;
    files.emplace_back(entry.ShortName(), view.Content(entry));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (size < kParameterBytes) return 0;
  const uint8_t* parameters = data + size - kParameterBytes;
  const std::string name = kNames[parameters[0] % std::size(kNames)];
  std::vector<uint8_t> content(parameters[1] | (parameters[2] << 8));
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<uint8_t>(parameters[3] + i * 31 + (i >> 9));
  if (!card.Load(data, size - kParameterBytes)) return 0;

  const Files before = OtherFiles(card.Volume(), name);
  card.Scratch().Write(name, content.data(), content.size());
  const bool copied = card.RunJob(CardJobKind::kPlayList, card.Scratch().File(name));
  card.Scratch().Remove(name);
  card.CheckResult(copied);
  if (!copied || !card.WasConsistent()) return 0;

  fuzz::VolumeView after(card.Volume());
  const auto file = after.Find(name);
  FUZZ_CHECK(file && !file->IsDirectory(), "the copy stands in the root under its name");
  FUZZ_CHECK(after.Content(*file) == content, "the copy holds the host file's bytes");
  FUZZ_CHECK(OtherFiles(card.Volume(), name) == before, "every other file keeps its content");
  return 0;
}
