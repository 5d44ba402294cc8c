#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/fat/AllocationTable.h"
#include "card/fat/DirectoryNames.h"
#include "card/fat/FatFormat.h"

namespace tk6200::fat {

// One file, folder or label of a directory: its 8.3 entry and the long-name pieces
// that belong to it (checked: numbered 1..20 in order, last piece first, each with the
// checksum of the 8.3 name, directly before it).
struct DirEntry {
  size_t firstSlot = 0;  // the first long-name slot, else the 8.3 slot
  size_t shortSlot = 0;
  ShortField shortField{};
  Utf16 longName;  // empty when the entry has none
  uint8_t attributes = 0;
  uint32_t firstCluster = 0;
  uint32_t size = 0;

  bool IsLabel() const {
    return (attributes & kAttrVolumeLabel) != 0 && (attributes & kAttrDirectory) == 0;
  }
  bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
  bool IsDot() const;
  // The 8.3 name as a reader shows it ("PROFILE.INI"), with 0x05 read as 0xE5.
  std::string ShortName() const;
};

// The entries of a directory up to its end marker, deleted ones left out, and the
// long-name pieces that belong to no entry.
struct DirListing {
  std::vector<DirEntry> entries;
  std::vector<size_t> orphanPieces;
  size_t endSlot = 0;  // the end marker, or the slot count when there is none
};

enum class DirLoad { kOk, kBrokenChain, kTooLarge, kReadFailed };

// A directory of a mounted volume: every cluster of its chain held in memory as slots.
// Changed slots are remembered and written back sector by sector.
class Directory {
 public:
  Directory(SectorIo& io, const BootSector& boot, AllocationTable& table);

  // Reads every cluster of the chain from first. Nothing is held after a failure.
  DirLoad Load(uint32_t firstCluster);

  size_t SlotCount() const { return bytes_.size() / kSlotBytes; }
  const uint8_t* Slot(size_t index) const { return &bytes_[index * kSlotBytes]; }
  void SetSlot(size_t index, const uint8_t* entry);
  // Marks a slot deleted.
  void DeleteSlot(size_t index);
  const std::vector<uint32_t>& Clusters() const { return clusters_; }
  size_t SlotsPerCluster() const { return boot_.ClusterBytes() / kSlotBytes; }

  DirListing List() const;
  // The file or folder whose long name or 8.3 name equals the name, letter case ignored.
  std::optional<DirEntry> Find(const Utf16& name) const;
  // Whether an entry other than the one at exceptShortSlot holds the 8.3 name.
  bool ShortNameTaken(const ShortField& field, std::optional<size_t> exceptShortSlot) const;

  // The first slot of the directory's end marker; SlotCount() when none.
  size_t EndIndex() const;
  // The lowest run of count free slots, if one exists.
  std::optional<size_t> FindFreeRun(size_t count) const;
  // The first slot of the free run that ends the directory.
  size_t TrailingFreeStart() const;

  // Appends zeroed clusters, already linked in the FAT by the caller.
  void AppendClusters(const std::vector<uint32_t>& clusters);

  // Writes the changed sectors among the slots [from, to), the last sector first, so
  // that a long name is never on the card without its 8.3 entry. 0 or the sector status.
  uint16_t WriteChanges(size_t from, size_t to);
  uint16_t WriteChanges() { return WriteChanges(0, SlotCount()); }
  bool HasChanges() const;

 private:
  void MarkDirty(size_t slot);
  bool HoldsLongNamePiece(size_t sector) const;

  SectorIo& io_;
  const BootSector& boot_;
  AllocationTable& table_;
  std::vector<uint32_t> clusters_;
  std::vector<uint8_t> bytes_;
  std::vector<bool> dirtySectors_;
};

}  // namespace tk6200::fat
