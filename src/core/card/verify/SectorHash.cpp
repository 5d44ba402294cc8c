/*
 * Computes a 64-bit hash with a fixed seed, so equal bytes give equal results on any machine.
 * Input of 32 bytes or more runs through four parallel lanes that are then merged; the rest is
 * mixed in by words and bytes before a final scramble.
 */
#include "card/verify/SectorHash.h"

#include <bit>
#include <cstring>

namespace tk6200 {
namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

uint64_t Rotl(uint64_t v, int bits) {
  // Needs bits from 1 to 63: a shift by 64 is undefined.
  return (v << bits) | (v >> (64 - bits));
}

// Eight bytes as a little-endian number, in one load.
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

uint64_t Round(uint64_t acc, uint64_t lane) {
  acc += lane * kPrime2;
  return Rotl(acc, 31) * kPrime1;
}

uint64_t Merge(uint64_t acc, uint64_t lane) {
  acc ^= Round(0, lane);
  return acc * kPrime1 + kPrime4;
}

}  // namespace

uint64_t SectorHash(const uint8_t* bytes, size_t length) {
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + length;
  uint64_t h;
  if (length >= 32) {
    uint64_t v1 = kPrime1 + kPrime2, v2 = kPrime2, v3 = 0, v4 = 0 - kPrime1;
    // A 512-byte sector takes 16 turns and leaves no tail.
    for (; end - p >= 32; p += 32) {
      v1 = Round(v1, Load64(p));
      v2 = Round(v2, Load64(p + 8));
      v3 = Round(v3, Load64(p + 16));
      v4 = Round(v4, Load64(p + 24));
    }
    h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
    h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
  } else {
    h = kPrime5;
  }
  h += length;
  for (; end - p >= 8; p += 8) h = Rotl(h ^ Round(0, Load64(p)), 27) * kPrime1 + kPrime4;
  // Up to seven bytes remain: 44 bytes make one 32-byte turn, one word and four single bytes.
  for (; p < end; ++p) h = Rotl(h ^ (*p * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace tk6200
