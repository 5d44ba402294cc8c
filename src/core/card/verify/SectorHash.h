#pragma once

#include <cstddef>
#include <cstdint>

namespace tk6200 {

// A 64-bit hash of a block of bytes, strong enough that a sector which reads back
// other than it was written practically never hashes the same (the rounds of XXH64).
uint64_t SectorHash(const uint8_t* bytes, size_t length);

}  // namespace tk6200
