#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "card/fat/FatFormat.h"
#include "card/fat/VolumeLayout.h"

namespace tk6200::fat {

using Sector = std::array<uint8_t, kSectorBytes>;

// The fields of a FAT boot sector (its BIOS parameter block) and the geometry derived
// from them. The card engine keeps them as its boot-sector check leaves them.
struct BootSector {
  char oemName[9] = {};
  uint16_t bytesPerSector = 0;
  uint8_t sectorsPerCluster = 0;
  uint16_t reservedSectors = 0;
  uint8_t numFats = 0;
  uint16_t rootEntryCount = 0;  // 0 on FAT32: its root directory is a cluster chain
  uint16_t totalSectors16 = 0;
  uint8_t media = 0;
  uint16_t fatSize16 = 0;
  uint16_t sectorsPerTrack = 0;
  uint16_t numHeads = 0;
  uint32_t hiddenSectors = 0;
  uint32_t totalSectors32 = 0;
  uint16_t signatureWord = 0;
  uint8_t jumpByte = 0;
  // The FAT32 extension.
  uint32_t fatSize32 = 0;
  uint16_t extFlags = 0;
  uint16_t fsVersion = 0;
  uint32_t rootCluster = 0;
  uint16_t fsInfoSector = 0;
  uint16_t backupBootSector = 0;
  uint32_t reserved52 = 0;
  uint32_t reserved56 = 0;
  uint16_t driveNumber = 0;
  uint16_t extBootSignature = 0;
  // Copied as text when the extended boot signature is 0x29: a zero byte ends them.
  char serialNumber[5] = {};
  char bootVolumeLabel[12] = {};
  char fileSystemType[9] = {};
  std::string rawBootLabel;  // the 11 label bytes as stored, when the signature is 0x29
  std::string rawTypeText;   // the 8 type-text bytes as stored, whatever the signature
  // Derived.
  uint32_t fatSize = 0;
  uint32_t totalSectors = 0;
  uint32_t rootDirSector = 0;
  uint32_t firstDataSector = 0;
  uint32_t dataClusterCount = 0;
  // From the FSInfo sector.
  uint32_t fsInfoFreeCount = 0;
  uint32_t fsInfoNextFree = 0;

  // A sector-size field of 16 or less counts as 512 where byte sizes are derived.
  uint32_t SectorBytes() const { return bytesPerSector <= 16 ? kSectorBytes : bytesPerSector; }
  uint32_t ClusterBytes() const { return sectorsPerCluster * SectorBytes(); }
  uint64_t FatBytes() const { return static_cast<uint64_t>(fatSize) * SectorBytes(); }
  // Highest cluster number of the data area.
  uint64_t LastDataCluster() const { return static_cast<uint64_t>(dataClusterCount) + 1; }
  // True for clusters 2 .. data cluster count + 1, the ones that hold data.
  bool IsDataCluster(uint32_t cluster) const {
    return cluster >= 2 && cluster <= LastDataCluster();
  }
  uint32_t ClusterFirstSector(uint32_t cluster) const {
    return firstDataSector + (cluster - 2) * sectorsPerCluster;
  }
  // Sectors of a FAT12/16 root directory region (none on FAT32).
  uint32_t RootRegionSectors() const {
    return (rootEntryCount * 32u + SectorBytes() - 1) / SectorBytes();
  }
  // The FAT copies a writer keeps: all of them, or only the active one when
  // mirroring is off.
  bool FatMirrored() const { return (extFlags & kFatMirroringOff) == 0; }
  uint32_t ActiveFat() const { return FatMirrored() ? 0 : (extFlags & kActiveFatMask); }
  uint32_t FatCopySector(uint32_t copy) const { return reservedSectors + copy * fatSize; }
  bool IsFat32() const { return fatSize16 == 0 && dataClusterCount >= kMinFat32Clusters; }
};

// Decodes every field of a boot sector (512 bytes) and derives the geometry. The FAT32
// extension is read whatever the volume is; a damaged sector gives no data clusters
// rather than a division by zero or a wrapped count.
BootSector DecodeBootSector(const uint8_t* sector);

// Whether a decoded boot sector describes a FAT volume (12, 16 or 32) that a reader can
// walk: a jump, the signature, power-of-two sizes and tables that fit the volume.
bool IsPlausibleFatVolume(const BootSector& boot);

struct FsInfo {
  bool signaturesValid = false;
  uint32_t freeCount = 0;
  uint32_t nextFree = 0;
};
FsInfo DecodeFsInfo(const uint8_t* sector);

// What our format puts into the boot sector besides the layout.
struct BootSectorFields {
  uint32_t hiddenSectors = 0;
  uint32_t sectorsPerTrack = 63;
  uint32_t heads = 255;
  uint32_t serial = 0;
  std::array<uint8_t, 11> label{};
};

Sector BuildFat32BootSector(const VolumeLayout& layout, const BootSectorFields& fields);
Sector BuildFsInfoSector(uint32_t freeClusters, uint32_t nextFree);

}  // namespace tk6200::fat
