/*
 * Computes a FAT32 layout from a sector count: a cluster size from the table, then a FAT size by
 * repeated estimate. A cluster size that breaks the cluster limits is halved and tried again, down
 * to one sector per cluster.
 */
#include "card/format/Fat32Layout.h"

namespace tk6200::fatfmt {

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

std::optional<Fat32Layout> LayoutWithCluster(uint32_t totalSectors, uint32_t sectorsPerCluster) {
  Fat32Layout layout;
  layout.totalSectors = totalSectors;
  layout.sectorsPerCluster = sectorsPerCluster;
  const uint64_t entriesPerSector = kFatSectorSize / 4;
  // Growing the FAT shrinks the data area, so the smallest FAT that covers the clusters
  // it leaves is found by raising the size until it stops growing.
  uint64_t fatSectors = 1;
  // Each round either returns or goes on with a strictly larger FAT, so the loop ends.
  for (;;) {
    uint64_t used = uint64_t{layout.reservedSectors} + layout.fatCount * fatSectors;
    // Must come before the next line, whose unsigned subtraction would wrap around.
    if (used >= totalSectors) return std::nullopt;
    uint64_t clusters = (totalSectors - used) / sectorsPerCluster;
    // Two entries are added for the reserved FAT entries 0 and 1, and entriesPerSector - 1 rounds
    // up to whole sectors.
    uint64_t needed = (clusters + 2 + entriesPerSector - 1) / entriesPerSector;
    // needed may be below fatSectors here, because the larger FAT has already taken sectors from
    // the data area.
    if (needed <= fatSectors) {
      if (clusters < kFat32MinClusters || clusters > kFat32MaxClusters) return std::nullopt;
      layout.fatSectors = static_cast<uint32_t>(fatSectors);
      layout.clusterCount = static_cast<uint32_t>(clusters);
      return layout;
    }
    fatSectors = needed;
  }
}

std::optional<Fat32Layout> ChooseFat32Layout(uint32_t totalSectors) {
  uint32_t clusterBytes = TableClusterBytes(uint64_t{totalSectors} * kFatSectorSize);
  for (; clusterBytes >= kFatSectorSize; clusterBytes /= 2) {
    if (auto layout = LayoutWithCluster(totalSectors, clusterBytes / kFatSectorSize)) {
      return layout;
    }
  }
  return std::nullopt;
}

}  // namespace tk6200::fatfmt
