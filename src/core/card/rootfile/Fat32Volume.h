#pragma once

#include <cstdint>
#include <vector>

#include "card/format/FatBootSector.h"
#include "platform/BlockDevice.h"

namespace tk6200::rootfile {

inline constexpr uint32_t kFatEndOfChain = 0x0FFFFFFF;
inline constexpr uint32_t kNoFreeCluster = 0xFFFFFFFF;

// A FAT32 volume opened raw: its parameter block and its allocation table, held in
// memory and written back sector by sector where it changed, to every FAT copy.
class Fat32Volume {
 public:
  explicit Fat32Volume(BlockDevice& device) : device_(device) {}

  // Reads and checks the boot sector and loads the FAT; 0 or an errno value (EINVAL:
  // not a FAT32 volume).
  int Mount();

  const fatfmt::FatBpb& Bpb() const { return bpb_; }
  uint32_t ClusterBytes() const { return bpb_.ClusterBytes(); }
  // Highest cluster number plus one.
  uint32_t ClusterLimit() const { return bpb_.ClusterCount() + 2; }
  bool IsDataCluster(uint32_t cluster) const { return cluster >= 2 && cluster < ClusterLimit(); }

  uint32_t Entry(uint32_t cluster) const;
  void SetEntry(uint32_t cluster, uint32_t value);

  // The clusters of a chain in order; false when the chain leaves the data area, meets
  // a free or bad entry, or loops.
  bool Chain(uint32_t first, std::vector<uint32_t>& clusters) const;
  // Marks every cluster of the list free.
  void Free(const std::vector<uint32_t>& clusters);
  // The lowest free clusters, in ascending order; fewer when the volume has fewer.
  std::vector<uint32_t> LowestFree(uint32_t count) const;
  // Links the clusters into one chain ending in an end-of-chain mark.
  void Link(const std::vector<uint32_t>& clusters);
  uint32_t CountFree() const;

  int ReadClusters(uint32_t first, uint32_t count, uint8_t* buffer);
  int WriteClusters(uint32_t first, uint32_t count, const uint8_t* buffer);
  int WriteBytes(uint64_t offset, const uint8_t* buffer, size_t length);
  uint64_t ClusterOffset(uint32_t cluster) const {
    return bpb_.ClusterSector(cluster) * bpb_.bytesPerSector;
  }

  // Writes the changed FAT sectors to every copy in use, then the FSInfo counts.
  int Commit();

 private:
  int ReadAt(uint64_t offset, void* buffer, size_t length);

  BlockDevice& device_;
  fatfmt::FatBpb bpb_;
  std::vector<uint8_t> fat_;
  std::vector<bool> dirtySectors_;
};

}  // namespace tk6200::rootfile
