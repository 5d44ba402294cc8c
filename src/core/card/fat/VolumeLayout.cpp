/*
 * Works out cluster size, FAT size and cluster count for a FAT32 volume from its sector count. The
 * table gives a starting cluster size, which is halved until a layout passes the cluster limits.
 * Nothing is read or kept between calls, and an empty result means that no layout fits.
 */
#include "card/fat/VolumeLayout.h"

namespace tk6200::fat {

uint32_t TableClusterBytes(uint64_t volumeBytes) {
  constexpr uint64_t kMiB = 1024ull * 1024;
  constexpr uint64_t kGiB = 1024 * kMiB;
  if (volumeBytes <= 64 * kMiB) return 512;
  if (volumeBytes <= 128 * kMiB) return 1024;
  if (volumeBytes <= 256 * kMiB) return 2048;
  if (volumeBytes <= 8 * kGiB) return 4096;
  if (volumeBytes <= 16 * kGiB) return 8192;
  if (volumeBytes <= 32 * kGiB) return 16384;
  return 32768;
}

std::optional<VolumeLayout> LayoutWithCluster(uint32_t totalSectors, uint32_t sectorsPerCluster) {
  VolumeLayout layout;
  layout.totalSectors = totalSectors;
  layout.sectorsPerCluster = sectorsPerCluster;
  const uint64_t entriesPerSector = kSectorBytes / 4;
  const uint64_t reserved = layout.reservedSectors;
  const uint64_t copies = layout.fatCount;
  if (reserved + copies >= totalSectors) return std::nullopt;
  // The subtraction is unsigned, so fatSectors must not exceed the first value of high, which
  // keeps copies * fatSectors within the volume.
  auto clustersWith = [&](uint64_t fatSectors) {
    return (totalSectors - reserved - copies * fatSectors) / sectorsPerCluster;
  };
  // The + 2 is for FAT entries 0 and 1, which stand for no cluster. With 131072 sectors and one
  // sector per cluster, 1008 FAT sectors hold 129024 entries where 129026 are needed, so 1009 are
  // taken and 129022 clusters remain.
  auto covers = [&](uint64_t fatSectors) {
    return fatSectors * entriesPerSector >= clustersWith(fatSectors) + 2;
  };
  // A larger FAT leaves fewer clusters, so "covers" turns true once and stays true: the
  // smallest FAT that covers its clusters is found by bisection.
  uint64_t low = 1;
  uint64_t high = (totalSectors - reserved) / copies;
  if (!covers(high)) return std::nullopt;
  while (low < high) {
    uint64_t mid = low + (high - low) / 2;
    if (covers(mid))
      high = mid;
    else
      low = mid + 1;
  }
  uint64_t clusters = clustersWith(low);
  if (clusters < kMinFat32Clusters || clusters > kMaxFat32Clusters) return std::nullopt;
  layout.fatSectors = static_cast<uint32_t>(low);
  layout.clusterCount = static_cast<uint32_t>(clusters);
  return layout;
}

std::optional<VolumeLayout> ChooseFat32Layout(uint32_t totalSectors) {
  uint32_t clusterBytes = TableClusterBytes(uint64_t{totalSectors} * kSectorBytes);
  // Just above a table step the clusters can be too few: 131073 sectors start at 1024 bytes, which
  // leaves fewer than 65525 clusters, so 512 is tried next.
  for (; clusterBytes >= kSectorBytes; clusterBytes /= 2) {
    if (auto layout = LayoutWithCluster(totalSectors, clusterBytes / kSectorBytes)) {
      return layout;
    }
  }
  return std::nullopt;
}

}  // namespace tk6200::fat
