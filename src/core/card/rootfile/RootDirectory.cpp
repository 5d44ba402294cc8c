/*
 * Keeps the whole root directory in memory as one run of 32-byte slots, whatever clusters it
 * occupies on the card, and finds, changes and extends entries there. Load comes first and depends
 * on a mounted volume. Searches by name rebuild the list of records from the slots on each call,
 * so they see earlier edits at once. Edits flag their sectors, and WriteBack sends only those to
 * the card; the allocation table is changed and committed separately through the volume.
 */
#include "card/rootfile/RootDirectory.h"

#include <cerrno>
#include <cstring>

#include "card/LittleEndian.h"

namespace tk6200::rootfile {
namespace {

using tk6200::GetLe16;
using tk6200::GetLe32;

constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kLongNameAttributes = 0x0F;

bool IsLongNameSlot(const uint8_t* e) {
  return (e[11] & 0x3F) == kLongNameAttributes;
}

char16_t UnitAt(const uint8_t* e, size_t offset) {
  return static_cast<char16_t>(e[offset] | (e[offset + 1] << 8));
}

// A long name being gathered from its pieces, last piece first.
struct PendingLongName {
  bool active = false;
  size_t firstSlot = 0;
  uint8_t checksum = 0;
  uint8_t expected = 0;  // the order number the next piece must carry
  Utf16 units;
};

}  // namespace

int RootDirectory::Load() {
  if (!volume_.Chain(volume_.Bpb().rootCluster, clusters_)) return EIO;
  const size_t clusterBytes = volume_.ClusterBytes();
  if (clusters_.size() * clusterBytes > kMaxSlots * kSlotBytes) return EIO;
  bytes_.assign(clusters_.size() * clusterBytes, 0);
  for (size_t i = 0; i < clusters_.size(); ++i) {
    if (int rc = volume_.ReadClusters(clusters_[i], 1, &bytes_[i * clusterBytes]); rc != 0)
      return rc;
  }
  dirtySectors_.assign(bytes_.size() / volume_.Bpb().bytesPerSector, false);
  return 0;
}

void RootDirectory::MarkDirty(size_t slot) {
  dirtySectors_[slot * kSlotBytes / volume_.Bpb().bytesPerSector] = true;
}

void RootDirectory::SetSlot(size_t index, const uint8_t* entry) {
  std::memcpy(&bytes_[index * kSlotBytes], entry, kSlotBytes);
  MarkDirty(index);
}

void RootDirectory::DeleteSlot(size_t index) {
  bytes_[index * kSlotBytes] = kDeleted;
  MarkDirty(index);
}

// Walks the slots once, collecting long-name pieces until the 8.3 entry they belong to. A
// 20-character name has two pieces: the first met carries 0x42 and fills units 13 to 25, the next
// carries 0x01 and fills 0 to 12, and the short entry follows. A deleted slot or a piece out of
// order drops the name gathered so far.
std::vector<DirRecord> RootDirectory::Records() const {
  std::vector<DirRecord> records;
  PendingLongName pending;
  for (size_t i = 0; i < SlotCount(); ++i) {
    const uint8_t* e = Slot(i);
    if (e[0] == 0x00) break;
    if (e[0] == kDeleted) {
      pending.active = false;
      continue;
    }
    if (IsLongNameSlot(e)) {
      uint8_t order = e[0] & 0x1F;
      if ((e[0] & 0x40) != 0) {
        pending = {};
        // Twenty pieces of 13 units give 260, enough for the 255 a long name may have; order 0
        // would put the unit index below zero.
        if (order == 0 || order > 20) continue;
        pending.active = true;
        pending.firstSlot = i;
        pending.checksum = e[13];
        pending.expected = order;
        pending.units.assign(size_t{order} * 13, u'\0');
      } else if (!pending.active || order != pending.expected || e[13] != pending.checksum) {
        pending.active = false;
        continue;
      }
      static constexpr size_t kUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
      for (size_t k = 0; k < 13; ++k)
        pending.units[(order - 1) * 13 + k] = UnitAt(e, kUnitOffsets[k]);
      --pending.expected;
      continue;
    }
    DirRecord record;
    record.shortSlot = i;
    record.firstSlot = i;
    std::memcpy(record.shortField.data(), e, 11);
    record.attributes = e[11];
    record.firstCluster = (uint32_t{GetLe16(e + 20)} << 16) | GetLe16(e + 26);
    record.size = GetLe32(e + 28);
    // A long name counts only when it is complete and its checksum fits this short entry.
    // Otherwise the record keeps an empty long name and its own slot as the first, so stray pieces
    // are not treated as part of it.
    if (pending.active && pending.expected == 0 &&
        pending.checksum == ShortNameChecksum(record.shortField)) {
      record.firstSlot = pending.firstSlot;
      size_t end = pending.units.find(u'\0');
      record.longName = pending.units.substr(0, end);
    }
    pending.active = false;
    records.push_back(record);
  }
  return records;
}

std::optional<DirRecord> RootDirectory::Find(const Utf16& name) const {
  auto asShort = AsShortField(name);
  for (const auto& record : Records()) {
    if (record.IsLabel()) continue;
    if (!record.longName.empty() && EqualIgnoringCase(record.longName, name)) return record;
    if (asShort && EqualIgnoringCase(record.shortField, *asShort)) return record;
  }
  return std::nullopt;
}

bool RootDirectory::ShortNameTaken(const ShortField& field,
                                   std::optional<size_t> exceptShortSlot) const {
  for (const auto& record : Records()) {
    if (record.IsLabel() || record.shortSlot == exceptShortSlot) continue;
    if (EqualIgnoringCase(record.shortField, field)) return true;
  }
  return false;
}

size_t RootDirectory::EndIndex() const {
  for (size_t i = 0; i < SlotCount(); ++i)
    if (Slot(i)[0] == 0x00) return i;
  return SlotCount();
}

// First fit. Slots from the end marker on count as free whatever they contain: with 8 and 9
// deleted and the marker at 10, a run of 3 starts at 8.
std::optional<size_t> RootDirectory::FindFreeRun(size_t count) const {
  const size_t end = EndIndex();
  size_t runStart = 0;
  size_t runLength = 0;
  for (size_t i = 0; i < SlotCount(); ++i) {
    bool free = i >= end || Slot(i)[0] == kDeleted;
    if (!free) {
      runLength = 0;
      continue;
    }
    if (runLength == 0) runStart = i;
    if (++runLength == count) return runStart;
  }
  return std::nullopt;
}

size_t RootDirectory::TrailingFreeStart() const {
  const size_t end = EndIndex();
  size_t start = SlotCount();
  while (start > 0 && (start - 1 >= end || Slot(start - 1)[0] == kDeleted)) --start;
  return start;
}

void RootDirectory::AppendClusters(const std::vector<uint32_t>& clusters) {
  const size_t firstSlot = SlotCount();
  clusters_.insert(clusters_.end(), clusters.begin(), clusters.end());
  bytes_.resize(clusters_.size() * volume_.ClusterBytes(), 0);
  dirtySectors_.resize(bytes_.size() / volume_.Bpb().bytesPerSector, false);
  // Each new slot is flagged, so that zeros replace the clusters' former contents, which could
  // otherwise be read as entries.
  for (size_t slot = firstSlot; slot < SlotCount(); ++slot) MarkDirty(slot);
}

int RootDirectory::WriteBack() {
  const size_t bps = volume_.Bpb().bytesPerSector;
  const size_t sectorsPerCluster = volume_.Bpb().sectorsPerCluster;
  for (size_t s = 0; s < dirtySectors_.size(); ++s) {
    if (!dirtySectors_[s]) continue;
    // Changed sectors of one cluster go out in one write.
    size_t clusterIndex = s / sectorsPerCluster;
    size_t end = s;
    // Sectors adjacent in memory may be far apart on the card once a cluster ends. With 8 sectors
    // to a cluster and 6 to 9 changed, 6 and 7 go out first, then 8 and 9.
    while (end < dirtySectors_.size() && dirtySectors_[end] &&
           end / sectorsPerCluster == clusterIndex) {
      ++end;
    }
    uint64_t offset =
        volume_.ClusterOffset(clusters_[clusterIndex]) + (s % sectorsPerCluster) * uint64_t{bps};
    if (int rc = volume_.WriteBytes(offset, &bytes_[s * bps], (end - s) * bps); rc != 0) return rc;
    // Not end itself: that sector may be changed too, in the next cluster, and the loop adds one.
    s = end - 1;
  }
  std::fill(dirtySectors_.begin(), dirtySectors_.end(), false);
  return 0;
}

}  // namespace tk6200::rootfile
