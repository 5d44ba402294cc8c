#pragma once

#include <cstddef>
#include <cstdint>

#include "support/SparseDevice.h"

namespace tk6200::fuzz {

// The fuzz input of a card target holds the regions of a FAT32 volume that the card code
// reads, at fixed places (make-seeds.sh cuts its images the same way):
//   [0, 8 KiB)        volume sectors 0 to 15: boot sector, FSInfo, backup boot sector
//   [8 KiB, 12 KiB)   the first 8 sectors (1024 entries) of the first FAT copy
//   [12 KiB, 16 KiB)  the same of the second copy, when the volume has two
//   [16 KiB, ...)     the data area from cluster 2 on, at most 256 KiB
// The rest of the volume reads as zero.
inline constexpr std::size_t kImageHeadBytes = 8192;
inline constexpr std::size_t kImageFatHeadBytes = 4096;
inline constexpr std::size_t kImageDataOffset = kImageHeadBytes + 2 * kImageFatHeadBytes;
inline constexpr std::size_t kImageMaxDataBytes = 256 * 1024;

// Puts the input onto the volume. With a sane boot sector, the fields that decide
// whether the card code goes past the boot-sector check are brought into a FAT32 range
// first (512-byte sectors, at least 65525 clusters, a FAT that holds them, a root cluster
// in the data area), keeping every value of the input that is already in it: the FAT and
// directory code is then reached by almost every input. Without, the boot sector is
// taken as it is. Returns false when the input is too short to hold a boot sector.
bool LoadCardImage(SparseDevice& volume, const uint8_t* data, std::size_t size, bool saneBoot);

}  // namespace tk6200::fuzz
