#pragma once

#include <cstdint>
#include <optional>

#include "card/fat/FatFormat.h"

namespace tk6200::fat {

inline constexpr uint32_t kFat32ReservedSectors = 32;
inline constexpr uint32_t kFat32FatCount = 2;

// Where everything lies on a FAT32 volume made by our format.
struct VolumeLayout {
  uint32_t totalSectors = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reservedSectors = kFat32ReservedSectors;
  uint32_t fatCount = kFat32FatCount;
  uint32_t fatSectors = 0;  // sectors of one FAT copy
  uint32_t clusterCount = 0;

  uint32_t ClusterBytes() const { return sectorsPerCluster * kSectorBytes; }
  uint32_t FirstDataSector() const { return reservedSectors + fatCount * fatSectors; }
};

// The cluster size in bytes that the Windows table gives a FAT32 volume of this size.
uint32_t TableClusterBytes(uint64_t volumeBytes);

// The layout of a volume of totalSectors with the given cluster size: the smallest FAT
// that covers every cluster. Empty when the volume holds too few clusters for FAT32 or
// too many.
std::optional<VolumeLayout> LayoutWithCluster(uint32_t totalSectors, uint32_t sectorsPerCluster);

// The layout our format uses: the table's cluster size, or the next smaller one when the
// table's would leave too few clusters for FAT32. Empty when even 512-byte clusters are
// too few.
std::optional<VolumeLayout> ChooseFat32Layout(uint32_t totalSectors);

}  // namespace tk6200::fat
