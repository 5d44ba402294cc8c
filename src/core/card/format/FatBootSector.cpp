#include "card/format/FatBootSector.h"

#include <cstring>

#include "card/LittleEndian.h"

namespace tk6200::fatfmt {
namespace {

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

std::optional<FatBpb> ParseFatBpb(const uint8_t* s, size_t length) {
  if (length < 512) return std::nullopt;
  if (GetLe16(s + 510) != 0xAA55) return std::nullopt;
  if (s[0] != 0xEB && s[0] != 0xE9) return std::nullopt;
  FatBpb bpb;
  bpb.bytesPerSector = GetLe16(s + 11);
  bpb.sectorsPerCluster = s[13];
  bpb.reservedSectors = GetLe16(s + 14);
  bpb.fatCount = s[16];
  bpb.rootEntryCount = GetLe16(s + 17);
  uint32_t total16 = GetLe16(s + 19);
  bpb.totalSectors = total16 != 0 ? total16 : GetLe32(s + 32);
  bpb.media = s[21];
  uint32_t fat16 = GetLe16(s + 22);
  bpb.sectorsPerTrack = GetLe16(s + 24);
  bpb.heads = GetLe16(s + 26);
  bpb.hiddenSectors = GetLe32(s + 28);
  bpb.fat32Fields = fat16 == 0;
  size_t extOffset = 36;
  if (bpb.fat32Fields) {
    bpb.fatSectors = GetLe32(s + 36);
    bpb.extFlags = GetLe16(s + 40);
    bpb.rootCluster = GetLe32(s + 44);
    bpb.fsInfoSector = GetLe16(s + 48);
    bpb.backupBootSector = GetLe16(s + 50);
    extOffset = 64;
  } else {
    bpb.fatSectors = fat16;
  }
  if (s[extOffset + 2] == 0x29) {
    bpb.extendedSignature = true;
    bpb.bootLabel.assign(reinterpret_cast<const char*>(s + extOffset + 7), 11);
  }
  const uint32_t bps = bpb.bytesPerSector;
  if (bps < 512 || bps > 4096 || !IsPowerOfTwo(bps)) return std::nullopt;
  if (!IsPowerOfTwo(bpb.sectorsPerCluster) || bpb.sectorsPerCluster > 128) return std::nullopt;
  if (bpb.reservedSectors == 0 || bpb.fatCount == 0 || bpb.fatSectors == 0) return std::nullopt;
  if (bpb.totalSectors == 0 || uint64_t{bpb.reservedSectors} +
                                       uint64_t{bpb.fatCount} * bpb.fatSectors +
                                       bpb.RootDirSectors() >=
                                   bpb.totalSectors) {
    return std::nullopt;
  }
  if (bpb.fat32Fields && bpb.rootEntryCount != 0) return std::nullopt;
  return bpb;
}

Sector BuildFat32BootSector(const Fat32Layout& layout, const BootSectorFields& fields) {
  Sector s{};
  s[0] = 0xEB;
  s[1] = 0x58;
  s[2] = 0x90;
  std::memcpy(&s[3], "MSWIN4.1", 8);
  PutLe16(&s[11], kFatSectorSize);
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
  s[66] = 0x29;
  PutLe32(&s[67], fields.serial);
  std::memcpy(&s[71], fields.label.data(), 11);
  std::memcpy(&s[82], "FAT32   ", 8);
  std::memcpy(&s[kBootCodeOffset], kBootCode, sizeof kBootCode);
  std::memcpy(&s[kBootCodeOffset + sizeof kBootCode], kBootText, sizeof kBootText);
  PutLe16(&s[510], 0xAA55);
  return s;
}

Sector BuildFsInfoSector(uint32_t freeClusters, uint32_t nextFree) {
  Sector s{};
  PutLe32(&s[0], kFsInfoLeadSignature);
  PutLe32(&s[484], kFsInfoStructSignature);
  PutLe32(&s[kFsInfoFreeCountOffset], freeClusters);
  PutLe32(&s[kFsInfoNextFreeOffset], nextFree);
  PutLe32(&s[508], kFsInfoTrailSignature);
  return s;
}

}  // namespace tk6200::fatfmt
