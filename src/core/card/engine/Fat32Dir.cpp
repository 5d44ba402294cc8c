// The root directory's slot list, slot parsing and the FAT chain operations.
#include "card/engine/Fat32Dir.h"

#include <algorithm>
#include <cstring>

#include "card/engine/Fat32Disk.h"
#include "card/engine/Fat32Table.h"
#include "card/LittleEndian.h"

namespace tk6200 {
namespace {

// Where the 13 UTF-16 units of a long-name entry lie.
constexpr size_t kLongNameUnitOffsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// Bytes past the last whole 32-byte slot are dropped, and empty input gives an empty list, which
// ClearSubdirectory takes as a folder that could not be read.
Fat32SlotList CutIntoSlots(const std::vector<uint8_t>& bytes) {
  Fat32SlotList slots(bytes.size() / sizeof(Fat32Slot));
  for (size_t i = 0; i < slots.size(); ++i) {
    std::memcpy(slots[i].data(), bytes.data() + i * sizeof(Fat32Slot), sizeof(Fat32Slot));
  }
  return slots;
}

// Only ASCII letters change; bytes from 0x80 on pass through as they are.
char AsciiUpper(uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

Fat32DataCls::Fat32DataCls(Fat32DiskCls& disk, uint32_t clusterBytes)
    : clusterBuffer_(clusterBytes), clusterBytes_(clusterBytes), disk_(disk) {}

Fat32DirCls::Fat32DirCls(Fat32DiskCls& disk, uint32_t clusterBytes)
    : Fat32DataCls(disk, clusterBytes) {}

bool Fat32DirCls::Load(uint32_t firstCluster) {
  // The slots do not depend on this number: RootChain starts from it to keep the root's own
  // clusters from being freed.
  firstCluster_ = firstCluster;
  slots_ = ReadEntries(0);
  return true;
}

Fat32SlotList Fat32DirCls::ReadEntries(uint32_t cluster) {
  return CutIntoSlots(cluster == 0 ? disk_.ReadRootDirCluster() : disk_.ReadCluster(cluster));
}

bool Fat32DirCls::WriteRootDir() {
  std::vector<uint8_t> bytes(slots_.size() * sizeof(Fat32Slot));
  for (size_t i = 0; i < slots_.size(); ++i) {
    std::memcpy(bytes.data() + i * sizeof(Fat32Slot), slots_[i].data(), sizeof(Fat32Slot));
  }
  return disk_.WriteRootDirCluster(bytes) == 0;
}

Fat32EntryRec Fat32DirCls::ParseEntry(const Fat32Slot& slot) {
  Fat32EntryRec record;
  record.raw = slot;
  uint8_t attribute = slot[11];
  // Attribute 0x0F also contains the volume label bit, so a slot that fails the other two tests is
  // parsed below as a short entry and marked as a label.
  record.isLongName = attribute == kAttrLongName && GetLe16(&slot[26]) == 0 &&
                      (slot[28] | slot[29] | slot[30] | slot[31]) != 0;
  if (record.isLongName) {
    // The low five bits hold the position: 0x43 gives 3, with 0x40 marking the last piece of the
    // name.
    record.sequenceNumber = slot[0] & 0x1F;
    for (size_t offset : kLongNameUnitOffsets) {
      if (slot[offset] == 0) break;
      record.name += static_cast<char>(slot[offset]);
    }
    return record;
  }
  // The cluster number is split in two: a high half of 1 and a low half of 2 give 65538.
  record.firstCluster = (static_cast<uint32_t>(GetLe16(&slot[20])) << 16) | GetLe16(&slot[26]);
  bool dotPut = false;
  for (size_t i = 0; i < 11; ++i) {
    if (slot[i] <= 0x20) continue;
    // The dot waits for the first extension character, so "README  TXT" becomes README.TXT while a
    // name without extension gets none.
    if (i >= 8 && !dotPut) {
      record.name += '.';
      dotPut = true;
    }
    record.name += static_cast<char>(slot[i]);
  }
  record.isVolumeLabel = (attribute & kAttrVolumeLabel) != 0;
  // Needs the finished name: "." and ".." carry the directory attribute too, and ClearSlots must
  // not descend through them.
  record.isSubdirectory = (attribute & kAttrDirectory) != 0 && !IsDotEntry(record);
  return record;
}

bool Fat32DirCls::IsDotEntry(const Fat32EntryRec& record) {
  return !record.isLongName && (record.name == "." || record.name == "..");
}

bool Fat32DirCls::IsProfileSlot(const Fat32Slot& slot) {
  static constexpr char kProfile[] = "PROFILE";
  for (size_t i = 0; i < 7; ++i) {
    if (AsciiUpper(slot[i]) != kProfile[i]) return false;
  }
  return true;
}

// Changes only the table in memory; the card follows at the next WriteFat. A first cluster of 0,
// as in an empty file, frees nothing.
uint32_t Fat32DirCls::FreeChain(uint32_t first) {
  Fat32TblCls* table = disk_.FatTable();
  if (table == nullptr) return 0;
  std::vector<uint32_t>& fat = table->Entries();
  uint32_t count = 0;
  // Freed entries read 0, so a chain that loops back stops at the first repeat.
  for (uint32_t n = first; n >= 2 && n < fat.size(); ++count) {
    // The link must be read before its entry is zeroed, or the rest of the chain would be lost.
    uint32_t next = fat[n];
    fat[n] = 0;
    n = next;
  }
  return count;
}

// The bound is exclusive: with entries 4 and 7 free, a bound of 7 gives 4 and a bound of 4 gives
// nothing. MoveFirstCluster passes the file's present cluster, so data only moves down.
std::optional<uint32_t> Fat32DirCls::LowestFreeCluster(uint32_t below) const {
  const Fat32TblCls* table = disk_.FatTable();
  if (table == nullptr) return std::nullopt;
  const std::vector<uint32_t>& fat = table->Entries();
  // Entry 0 is never looked at; entry 1 is (a mounted volume never has it free).
  uint64_t top = std::min<uint64_t>(below, fat.size());
  for (uint64_t n = 1; n < top; ++n) {
    if (fat[n] == 0) return static_cast<uint32_t>(n);
  }
  return std::nullopt;
}

}  // namespace tk6200
