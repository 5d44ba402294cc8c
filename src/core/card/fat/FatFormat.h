#pragma once

#include <cstddef>
#include <cstdint>

// The numbers that FAT32 writes on a card: signatures, offsets, attribute bits and the
// special values of the allocation table.
namespace tk6200::fat {

// The card engine transfers 512-byte sectors; sector s lies at byte s * 512.
inline constexpr uint32_t kSectorBytes = 512;

inline constexpr uint16_t kBootSignature = 0xAA55;
inline constexpr uint8_t kExtendedBootSignature = 0x29;
// Fewer data clusters than this is FAT12/FAT16, not FAT32.
inline constexpr uint32_t kMinFat32Clusters = 65525;
// Cluster numbers above this collide with the reserved and end-of-chain values.
inline constexpr uint32_t kMaxFat32Clusters = 0x0FFFFFF5;
// The root directory sector of a volume whose root cluster lies outside the data area.
inline constexpr uint32_t kRootDirSectorOutOfRange = 0x80000000u;

inline constexpr uint32_t kFsInfoLeadSignature = 0x41615252;
inline constexpr uint32_t kFsInfoStructSignature = 0x61417272;
inline constexpr uint32_t kFsInfoTrailSignature = 0xAA550000;
inline constexpr size_t kFsInfoStructOffset = 484;
inline constexpr size_t kFsInfoFreeCountOffset = 488;
inline constexpr size_t kFsInfoNextFreeOffset = 492;
inline constexpr size_t kFsInfoTrailOffset = 508;
// The FSInfo value of a count or hint that is not known.
inline constexpr uint32_t kUnknownCount = 0xFFFFFFFF;

// Allocation table entries: 28 bits; the top four are reserved and kept as they are.
inline constexpr uint32_t kEntryMask = 0x0FFFFFFF;
inline constexpr uint32_t kReservedEntryBits = 0xF0000000;
inline constexpr uint32_t kFreeCluster = 0;
inline constexpr uint32_t kBadCluster = 0x0FFFFFF7;
inline constexpr uint32_t kEndOfChainMin = 0x0FFFFFF8;
inline constexpr uint32_t kEndOfChain = 0x0FFFFFFF;
inline constexpr uint32_t kMediaEntry = 0x0FFFFFF8;
inline constexpr uint32_t kNoFreeCluster = 0xFFFFFFFF;
// Extended flags: bit 7 set means only the FAT numbered by the low four bits is in use.
inline constexpr uint16_t kFatMirroringOff = 0x0080;
inline constexpr uint16_t kActiveFatMask = 0x000F;

// Directory entries.
inline constexpr size_t kSlotBytes = 32;
inline constexpr size_t kShortNameBytes = 11;
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrLongName = 0x0F;
inline constexpr uint8_t kLongNameAttrMask = 0x3F;
inline constexpr uint8_t kSlotEnd = 0x00;
inline constexpr uint8_t kSlotDeleted = 0xE5;
// A name whose first byte is 0xE5 is stored with 0x05 in its place.
inline constexpr uint8_t kSlotEscapedE5 = 0x05;
// Long-name pieces: the sequence number's low five bits, the flag of the last piece,
// and where the 13 UTF-16 units of a piece lie.
inline constexpr uint8_t kLongNameOrderMask = 0x1F;
inline constexpr uint8_t kLongNameLastPiece = 0x40;
inline constexpr uint8_t kLongNameMaxPieces = 20;
inline constexpr size_t kLongNameChecksumOffset = 13;
inline constexpr size_t kLongNameUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
// FAT allows no directory of more entries.
inline constexpr size_t kMaxDirectorySlots = 65536;

}  // namespace tk6200::fat
