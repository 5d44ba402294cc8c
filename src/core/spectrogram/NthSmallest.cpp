#include "spectrogram/NthSmallest.h"

#include <array>
#include <bit>
#include <cstdint>

namespace tk6200 {
namespace {

// Floats as unsigned keys in the same order: negative ones with all bits flipped, the
// others with the sign bit set.
uint32_t OrderedKey(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

float FromOrderedKey(uint32_t key) {
  return std::bit_cast<float>((key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key);
}

}  // namespace

float NthSmallest(std::span<const float> values, std::size_t n) {
  // A radix selection over the keys, eleven bits at a time from the top: each pass counts
  // the values that share the digits chosen so far and picks the next digit that holds
  // the n-th of them.
  constexpr int kDigitBits = 11;
  std::array<uint32_t, std::size_t{1} << kDigitBits> counts{};
  uint32_t prefix = 0, prefixMask = 0;
  for (int shift = 32 - kDigitBits; shift > -kDigitBits; shift -= kDigitBits) {
    const int low = shift < 0 ? 0 : shift;
    const uint32_t digitMask = ((uint32_t{1} << (kDigitBits - (low - shift))) - 1);
    counts.fill(0);
    for (float value : values) {
      const uint32_t key = OrderedKey(value);
      if ((key & prefixMask) == prefix) ++counts[(key >> low) & digitMask];
    }
    uint32_t digit = 0;
    while (n >= counts[digit]) n -= counts[digit++];
    prefix |= digit << low;
    prefixMask |= digitMask << low;
  }
  return FromOrderedKey(prefix);
}

}  // namespace tk6200
