#include "card/fat/BootSector.h"

#include <cstring>

#include "card/fat/LittleEndian.h"

namespace tk6200::fat {
namespace {

// Copies a text field: a zero byte ends it; the rest of the target stays zero.
template <size_t N>
void CopyText(char (&target)[N], const uint8_t* source, size_t width) {
  std::memset(target, 0, N);
  for (size_t i = 0; i < width && i + 1 < N && source[i] != 0; ++i) {
    target[i] = static_cast<char>(source[i]);
  }
}

bool IsPowerOfTwo(uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// Started by a BIOS that boots the card by mistake: prints the text that follows the
// code, waits for a key and asks the BIOS to boot from elsewhere.
constexpr uint8_t kBootCode[] = {
    0xFA,              // cli
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xD8,        // mov ds, ax
    0xBE, 0x79, 0x7C,  // mov si, 0x7C79 (the text, at sector offset 121)
    0xFC,              // cld
    0xAC,              // next: lodsb
    0x84, 0xC0,        // test al, al
    0x74, 0x09,        // jz wait
    0xB4, 0x0E,        // mov ah, 0x0E
    0xBB, 0x07, 0x00,  // mov bx, 7
    0xCD, 0x10,        // int 0x10
    0xEB, 0xF2,        // jmp next
    0x31, 0xC0,        // wait: xor ax, ax
    0xCD, 0x16,        // int 0x16
    0xCD, 0x19,        // int 0x19
    0xEB, 0xFE,        // jmp $
};
constexpr size_t kBootCodeOffset = 90;
constexpr char kBootText[] = "\r\nThis is not a bootable disk. Press any key to restart.\r\n";

}  // namespace

BootSector DecodeBootSector(const uint8_t* s) {
  BootSector b;
  b.jumpByte = s[0];
  CopyText(b.oemName, s + 3, 8);
  b.bytesPerSector = GetLe16(s + 11);
  b.sectorsPerCluster = s[13];
  b.reservedSectors = GetLe16(s + 14);
  b.numFats = s[16];
  b.rootEntryCount = GetLe16(s + 17);
  b.totalSectors16 = GetLe16(s + 19);
  b.media = s[21];
  b.fatSize16 = GetLe16(s + 22);
  b.sectorsPerTrack = GetLe16(s + 24);
  b.numHeads = GetLe16(s + 26);
  b.hiddenSectors = GetLe32(s + 28);
  b.totalSectors32 = GetLe32(s + 32);
  b.fatSize32 = GetLe32(s + 36);
  b.signatureWord = GetLe16(s + 510);
  b.reserved52 = GetLe32(s + 52);
  b.reserved56 = GetLe32(s + 56);

  b.fatSize = b.fatSize16 != 0 ? b.fatSize16 : b.fatSize32;
  b.totalSectors = b.totalSectors16 != 0 ? b.totalSectors16 : b.totalSectors32;
  uint64_t firstData = b.reservedSectors + static_cast<uint64_t>(b.numFats) * b.fatSize;
  b.firstDataSector = static_cast<uint32_t>(firstData);
  // A damaged boot sector (no sectors per cluster, or FATs larger than the volume)
  // has no data area: it must not divide by zero or wrap round into a huge count.
  if (b.sectorsPerCluster != 0 && firstData < b.totalSectors) {
    b.dataClusterCount = static_cast<uint32_t>((b.totalSectors - firstData) / b.sectorsPerCluster);
  }

  // FAT12/16 keep the extended fields at 36, FAT32 after its own fields at 64.
  const size_t ext = b.fatSize16 == 0 ? 64 : 36;
  if (b.fatSize16 == 0) {
    b.extFlags = GetLe16(s + 40);
    b.fsVersion = GetLe16(s + 42);
    b.rootCluster = GetLe32(s + 44);
    b.fsInfoSector = GetLe16(s + 48);
    b.backupBootSector = GetLe16(s + 50);
  }
  b.driveNumber = s[ext];
  b.extBootSignature = s[ext + 2];
  b.rawTypeText.assign(reinterpret_cast<const char*>(s + ext + 18), 8);
  if (b.extBootSignature == kExtendedBootSignature) {
    CopyText(b.serialNumber, s + ext + 3, 4);
    CopyText(b.bootVolumeLabel, s + ext + 7, 11);
    CopyText(b.fileSystemType, s + ext + 18, 8);
    b.rawBootLabel.assign(reinterpret_cast<const char*>(s + ext + 7), 11);
  }
  bool rootInRange = b.IsDataCluster(b.rootCluster);
  b.rootDirSector = rootInRange ? b.ClusterFirstSector(b.rootCluster) : kRootDirSectorOutOfRange;
  return b;
}

bool IsPlausibleFatVolume(const BootSector& b) {
  if (b.signatureWord != kBootSignature) return false;
  if (b.jumpByte != 0xEB && b.jumpByte != 0xE9) return false;
  const uint32_t bps = b.bytesPerSector;
  if (bps < 512 || bps > 4096 || !IsPowerOfTwo(bps)) return false;
  if (!IsPowerOfTwo(b.sectorsPerCluster) || b.sectorsPerCluster > 128) return false;
  if (b.reservedSectors == 0 || b.numFats == 0 || b.fatSize == 0) return false;
  uint64_t system = uint64_t{b.reservedSectors} + uint64_t{b.numFats} * b.fatSize;
  uint64_t rootRegion = (uint64_t{b.rootEntryCount} * 32 + bps - 1) / bps;
  if (b.totalSectors == 0 || system + rootRegion >= b.totalSectors) return false;
  if (b.fatSize16 == 0 && b.rootEntryCount != 0) return false;
  return true;
}

FsInfo DecodeFsInfo(const uint8_t* s) {
  FsInfo info;
  info.signaturesValid = GetLe32(s) == kFsInfoLeadSignature &&
                         GetLe32(s + kFsInfoStructOffset) == kFsInfoStructSignature &&
                         GetLe32(s + kFsInfoTrailOffset) == kFsInfoTrailSignature;
  info.freeCount = GetLe32(s + kFsInfoFreeCountOffset);
  info.nextFree = GetLe32(s + kFsInfoNextFreeOffset);
  return info;
}

Sector BuildFat32BootSector(const VolumeLayout& layout, const BootSectorFields& fields) {
  Sector s{};
  s[0] = 0xEB;
  s[1] = 0x58;
  s[2] = 0x90;
  std::memcpy(&s[3], "MSWIN4.1", 8);
  PutLe16(&s[11], kSectorBytes);
  s[13] = static_cast<uint8_t>(layout.sectorsPerCluster);
  PutLe16(&s[14], static_cast<uint16_t>(layout.reservedSectors));
  s[16] = static_cast<uint8_t>(layout.fatCount);
  // Root entry count, 16-bit totals and FAT size stay 0 on FAT32.
  s[21] = 0xF8;
  PutLe16(&s[24], static_cast<uint16_t>(fields.sectorsPerTrack));
  PutLe16(&s[26], static_cast<uint16_t>(fields.heads));
  PutLe32(&s[28], fields.hiddenSectors);
  PutLe32(&s[32], layout.totalSectors);
  PutLe32(&s[36], layout.fatSectors);
  PutLe16(&s[40], 0);  // every FAT copy mirrored
  PutLe16(&s[42], 0);  // version 0.0
  PutLe32(&s[44], 2);  // root directory in the first data cluster
  PutLe16(&s[48], 1);  // FSInfo
  PutLe16(&s[50], 6);  // backup boot sector
  s[64] = 0x80;
  s[66] = kExtendedBootSignature;
  PutLe32(&s[67], fields.serial);
  std::memcpy(&s[71], fields.label.data(), 11);
  std::memcpy(&s[82], "FAT32   ", 8);
  std::memcpy(&s[kBootCodeOffset], kBootCode, sizeof kBootCode);
  std::memcpy(&s[kBootCodeOffset + sizeof kBootCode], kBootText, sizeof kBootText);
  PutLe16(&s[510], kBootSignature);
  return s;
}

Sector BuildFsInfoSector(uint32_t freeClusters, uint32_t nextFree) {
  Sector s{};
  PutLe32(&s[0], kFsInfoLeadSignature);
  PutLe32(&s[kFsInfoStructOffset], kFsInfoStructSignature);
  PutLe32(&s[kFsInfoFreeCountOffset], freeClusters);
  PutLe32(&s[kFsInfoNextFreeOffset], nextFree);
  PutLe32(&s[kFsInfoTrailOffset], kFsInfoTrailSignature);
  return s;
}

}  // namespace tk6200::fat
