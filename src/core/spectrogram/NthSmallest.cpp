#include "spectrogram/NthSmallest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

float RadixSelect(std::span<const float> values, std::size_t n) {
  // Over the keys, eleven bits at a time from the top: each pass counts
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

// Values taken as a sample of a large array, and how far either side of the n-th value's
// place in the sample the bracket reaches: about four standard deviations of that place
// for a fifth, so that a second look is rare and the bracket holds a few percent.
constexpr std::size_t kSampleSize = 2048;
constexpr std::size_t kBracketMargin = 72;

// The n-th value through one pass over them, or nothing when a sample's bracket missed it
// or held too many values.
std::optional<float> BracketSelect(std::span<const float> values, std::size_t n) {
  const std::size_t size = values.size();
  const std::size_t stride = size / kSampleSize;
  std::vector<float> sample(kSampleSize);
  // Spread within each stride, so that a sample does not follow the rows of a picture.
  for (std::size_t i = 0; i < kSampleSize; ++i)
    sample[i] = values[i * stride + (i * 7919) % stride];
  std::sort(sample.begin(), sample.end());
  const std::size_t place = n / stride;
  const float low = place >= kBracketMargin ? sample[place - kBracketMargin]
                                            : -std::numeric_limits<float>::infinity();
  const float high = place + kBracketMargin < kSampleSize ? sample[place + kBracketMargin]
                                                          : std::numeric_limits<float>::infinity();
  std::size_t below = 0;
  if (low == high) {
    // Many equal values: the n-th is that value when it lies among them.
    std::size_t equal = 0;
    for (float value : values) {
      below += value < low;
      equal += value == low;
    }
    if (below <= n && n < below + equal) return low;
    return std::nullopt;
  }
  // Each value is stored and kept only when inside, without a branch on it: which values
  // are inside is noise to a branch predictor.
  constexpr std::size_t kChunk = 4096;
  const std::size_t room = size / 8 + kChunk;
  const std::unique_ptr<float[]> inside = std::make_unique_for_overwrite<float[]>(room);
  std::size_t kept = 0;
  for (std::size_t from = 0; from < size; from += kChunk) {
    if (room - kept < kChunk) return std::nullopt;
    const std::size_t to = std::min(size, from + kChunk);
    for (std::size_t i = from; i < to; ++i) {
      const float value = values[i];
      below += value < low;
      inside[kept] = value;
      kept += static_cast<std::size_t>((value >= low) & (value <= high));
    }
  }
  if (n < below || n - below >= kept) return std::nullopt;
  float* const nth = inside.get() + (n - below);
  std::nth_element(inside.get(), nth, inside.get() + kept);
  return *nth;
}

}  // namespace

float NthSmallest(std::span<const float> values, std::size_t n) {
  if (values.size() >= 32 * kSampleSize)
    if (const std::optional<float> found = BracketSelect(values, n)) return *found;
  return RadixSelect(values, n);
}

}  // namespace tk6200
