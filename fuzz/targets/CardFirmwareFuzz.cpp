// "Write firmware": the image goes raw to card sector 4096 (counted from the start of the
// card, so hidden sectors move it), in 1024-byte chunks padded with zeros, at most
// 256 KiB; nothing else of the card changes, whatever the card holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "card/CardOperations.h"
#include "card/fat/LittleEndian.h"
#include "support/CardFuzz.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

constexpr std::size_t kParameterBytes = 4;
constexpr uint64_t kMostBytes = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (size < kParameterBytes) return 0;
  const uint8_t* parameters = data + size - kParameterBytes;
  // Up to 320 KiB: images beyond the most that is written, too.
  std::vector<uint8_t> image(((parameters[0] | (parameters[1] << 8)) * 5) % (320 * 1024 + 1));
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(parameters[2] + i * 7 + (i >> 10) * parameters[3]);
  if (!card.Load(data, size - kParameterBytes)) return 0;

  static fuzz::SparseDevice before;
  before.CopyFrom(card.Volume());
  card.Scratch().Write("firmware.bin", image.data(), image.size());
  fuzz::YesInteraction ui;
  const bool written =
      WriteFirmware(card.Card(), card.Scratch().File("firmware.bin"), nullptr, ui, card.Opener());

  std::vector<uint8_t> sector0(512);
  before.Read(0, sector0.data(), sector0.size());
  const int64_t offset = (4096 - int64_t{fat::GetLe32(sector0.data() + 28)}) * 512;
  const uint64_t length = std::min<uint64_t>((image.size() + 1023) / 1024 * 1024, kMostBytes);
  if (offset < 0) {
    FUZZ_CHECK(!written, "a card whose volume starts past sector 4096 is refused");
    FUZZ_CHECK(card.Volume().SameOutside(before, 0, 0), "a refused card is not changed");
    return 0;
  }
  const auto from = static_cast<uint64_t>(offset);
  FUZZ_CHECK(card.Volume().SameOutside(before, from, from + length),
             "the firmware write changes only its range");
  if (!written) return 0;
  std::vector<uint8_t> expected(length, 0);
  std::copy_n(image.begin(), std::min<uint64_t>(image.size(), length), expected.begin());
  std::vector<uint8_t> range(length);
  FUZZ_CHECK(card.Volume().Read(from, range.data(), range.size()) && range == expected,
             "the range holds the image, padded with zeros");
  return 0;
}
