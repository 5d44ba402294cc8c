#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "card/rootfile/DirNames.h"
#include "card/rootfile/Fat32Volume.h"

namespace tk6200::rootfile {

// One file, folder or label of a directory: its 8.3 entry and the long-name entries
// that belong to it (those directly before it whose order and checksum agree).
struct DirRecord {
  size_t firstSlot = 0;  // the first long-name slot, else the 8.3 slot
  size_t shortSlot = 0;
  ShortField shortField{};
  Utf16 longName;  // empty when the entry has none
  uint8_t attributes = 0;
  uint32_t firstCluster = 0;
  uint32_t size = 0;

  bool IsLabel() const { return (attributes & 0x08) != 0 && (attributes & 0x10) == 0; }
  bool IsDirectory() const { return (attributes & 0x10) != 0; }
};

// The whole root directory of a mounted volume, every cluster of its chain, held in
// memory; changed slots are written back sector by sector.
class RootDirectory {
 public:
  static constexpr size_t kSlotBytes = 32;
  // FAT allows no directory of more entries.
  static constexpr size_t kMaxSlots = 65536;

  explicit RootDirectory(Fat32Volume& volume) : volume_(volume) {}

  // Reads the chain; 0, or EIO for a broken chain, or a read error.
  int Load();

  size_t SlotCount() const { return bytes_.size() / kSlotBytes; }
  const uint8_t* Slot(size_t index) const { return &bytes_[index * kSlotBytes]; }
  void SetSlot(size_t index, const uint8_t* entry);
  // Marks a slot deleted.
  void DeleteSlot(size_t index);
  const std::vector<uint32_t>& Clusters() const { return clusters_; }

  // The entries in slot order, up to the end marker; deleted ones left out.
  std::vector<DirRecord> Records() const;
  // The file or folder whose long name or 8.3 name equals the name, letter case ignored.
  std::optional<DirRecord> Find(const Utf16& name) const;
  // Whether a record other than the one starting at exceptSlot holds the 8.3 name.
  bool ShortNameTaken(const ShortField& field, std::optional<size_t> exceptShortSlot) const;

  // The first slot of the directory's end marker (all slots from there on are free);
  // SlotCount() when none.
  size_t EndIndex() const;
  // The lowest run of count free slots, if one exists.
  std::optional<size_t> FindFreeRun(size_t count) const;
  // The first slot of the free run that ends the directory (SlotCount() when the last
  // slot is in use).
  size_t TrailingFreeStart() const;

  // Appends zeroed clusters, already linked in the FAT by the caller.
  void AppendClusters(const std::vector<uint32_t>& clusters);

  int WriteBack();

 private:
  void MarkDirty(size_t slot);

  Fat32Volume& volume_;
  std::vector<uint32_t> clusters_;
  std::vector<uint8_t> bytes_;
  std::vector<bool> dirtySectors_;
};

}  // namespace tk6200::rootfile
