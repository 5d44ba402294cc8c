// "Write firmware": the image goes raw to card sector 4096 (counted from the start of the
// card, so hidden sectors move it), in 1024-byte chunks padded with zeros, at most
// 256 KiB; nothing else of the card changes, whatever the card holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "card/pipeline/CardJob.h"
#include "card/fat/LittleEndian.h"
#include "support/CardFuzz.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

constexpr std::size_t kParameterBytes = 4;
constexpr uint64_t kMostBytes = 256 * 1024;

// Every 1024-byte chunk a different pattern, so that a chunk written to the wrong place
// shows.
void FillImage(std::vector<uint8_t>& image, uint8_t start, uint8_t step) {
  uint8_t pattern[1024];
  for (std::size_t i = 0; i < sizeof pattern; ++i) pattern[i] = static_cast<uint8_t>(start + i * 7);
  for (std::size_t at = 0; at < image.size(); at += sizeof pattern) {
    const std::size_t length = std::min(sizeof pattern, image.size() - at);
    std::memcpy(image.data() + at, pattern, length);
    const auto shift = static_cast<uint8_t>(step * (at >> 10));
    for (std::size_t i = 0; i < length; i += 64) image[at + i] ^= shift;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::CardFuzz& card = fuzz::CardFuzz::Get();
  if (size < kParameterBytes) return 0;
  const uint8_t* parameters = data + size - kParameterBytes;
  // Up to 320 KiB: images beyond the most that is written, too. The buffers are kept
  // from run to run: large allocations cost a sanitized process more than the write.
  static std::vector<uint8_t> image;
  image.resize(((parameters[0] | (parameters[1] << 8)) * 5) % (320 * 1024 + 1));
  FillImage(image, parameters[2], parameters[3]);
  if (!card.Load(data, size - kParameterBytes)) return 0;

  static fuzz::SparseDevice before;
  before.CopyFrom(card.Volume());
  card.Scratch().Write("firmware.bin", image.data(), image.size());
  const bool written = card.RunJob(CardJobKind::kFirmware, card.Scratch().File("firmware.bin"));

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
  static std::vector<uint8_t> expected;
  expected.assign(length, 0);
  std::copy_n(image.begin(), std::min<uint64_t>(image.size(), length), expected.begin());
  static std::vector<uint8_t> range;
  range.resize(length);
  FUZZ_CHECK(card.Volume().Read(from, range.data(), range.size()) && range == expected,
             "the range holds the image, padded with zeros");
  return 0;
}
