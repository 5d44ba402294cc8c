#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "card/format/Fat32Layout.h"

namespace tk6200::fatfmt {

using Sector = std::array<uint8_t, kFatSectorSize>;

// The BIOS parameter block of any FAT volume (FAT12, FAT16 or FAT32).
struct FatBpb {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reservedSectors = 0;
  uint32_t fatCount = 0;
  uint32_t rootEntryCount = 0;  // 0 on FAT32: its root directory is a cluster chain
  uint32_t totalSectors = 0;
  uint32_t media = 0;
  uint32_t fatSectors = 0;
  uint32_t sectorsPerTrack = 0;
  uint32_t heads = 0;
  uint32_t hiddenSectors = 0;
  bool fat32Fields = false;  // the 16-bit FAT size is 0: the FAT32 extension follows
  uint32_t extFlags = 0;
  uint32_t rootCluster = 0;
  uint32_t fsInfoSector = 0;
  uint32_t backupBootSector = 0;
  bool extendedSignature = false;  // 0x29: serial, label and type text are present
  std::string bootLabel;           // 11 bytes, as stored

  uint32_t RootDirSectors() const {
    return (rootEntryCount * 32 + bytesPerSector - 1) / bytesPerSector;
  }
  uint32_t FirstDataSector() const {
    return reservedSectors + fatCount * fatSectors + RootDirSectors();
  }
  uint32_t ClusterCount() const { return (totalSectors - FirstDataSector()) / sectorsPerCluster; }
  uint32_t ClusterBytes() const { return sectorsPerCluster * bytesPerSector; }
  // The FAT type follows from the cluster count alone.
  bool IsFat32() const { return fat32Fields && ClusterCount() >= kFat32MinClusters; }
  uint64_t ClusterSector(uint32_t cluster) const {
    return FirstDataSector() + uint64_t{cluster - 2} * sectorsPerCluster;
  }
};

// The parameter block of sector 0 when it describes a plausible FAT volume.
std::optional<FatBpb> ParseFatBpb(const uint8_t* sector, size_t length);

// What our format puts into the boot sector besides the layout.
struct BootSectorFields {
  uint32_t hiddenSectors = 0;
  uint32_t sectorsPerTrack = 63;
  uint32_t heads = 255;
  uint32_t serial = 0;
  std::array<uint8_t, 11> label{};
};

Sector BuildFat32BootSector(const Fat32Layout& layout, const BootSectorFields& fields);
Sector BuildFsInfoSector(uint32_t freeClusters, uint32_t nextFree);

inline constexpr uint32_t kFsInfoLeadSignature = 0x41615252;
inline constexpr uint32_t kFsInfoStructSignature = 0x61417272;
inline constexpr uint32_t kFsInfoTrailSignature = 0xAA550000;
inline constexpr size_t kFsInfoFreeCountOffset = 488;
inline constexpr size_t kFsInfoNextFreeOffset = 492;

}  // namespace tk6200::fatfmt
