/*
 * Holds one directory in memory as a row of slots, finds and edits entries there and writes
 * changed sectors back. Load follows the cluster chain through the allocation table and has to
 * succeed before there is anything to search or edit. List turns the slots into entries with their
 * long names; Find and ShortNameTaken build a fresh listing on each call. Edits stay in memory and
 * flag their sector in dirtySectors_ until WriteChanges sends it to the card.
 */
#include "card/fat/Directory.h"

#include <cstring>

#include "card/fat/LittleEndian.h"
#include "card/fat/SlotRecord.h"

namespace tk6200::fat {
namespace {

bool IsLongNamePiece(const uint8_t* e) {
  return (e[11] & kLongNameAttrMask) == kAttrLongName;
}

// Put together from single bytes because the units of a long-name slot can start at odd offsets,
// and the low byte comes first.
char16_t UnitAt(const uint8_t* e, size_t offset) {
  return static_cast<char16_t>(e[offset] | (e[offset + 1] << 8));
}

// A long name being gathered from its pieces, last piece first.
struct PendingLongName {
  // Slot indexes in rising order, so the front one is where the whole entry begins.
  std::vector<size_t> slots;
  uint8_t checksum = 0;
  // Counts down with each accepted piece; 0 after the last one means the name is complete.
  uint8_t expected = 0;  // the order number the next piece must carry
  Utf16 units;
};

}  // namespace

bool DirEntry::IsDot() const {
  static constexpr char kDot[] = ".          ";
  static constexpr char kDotDot[] = "..         ";
  return std::memcmp(shortField.data(), kDot, 11) == 0 ||
         std::memcmp(shortField.data(), kDotDot, 11) == 0;
}

// Drops the space padding and adds the dot that is not stored: "README  TXT" gives "README.TXT",
// and a blank extension gives no dot.
std::string DirEntry::ShortName() const {
  std::string base(shortField.begin(), shortField.begin() + 8);
  std::string ext(shortField.begin() + 8, shortField.end());
  // A first byte of 0xE5 would mark the slot deleted, so a name that really starts with it is
  // stored with a substitute.
  if (!base.empty() && static_cast<uint8_t>(base[0]) == kSlotEscapedE5) base[0] = '\xE5';
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

Directory::Directory(SectorIo& io, const BootSector& boot, AllocationTable& table)
    : io_(io), boot_(boot), table_(table) {}

// The old contents are dropped first and the new ones stored only when every cluster has been
// read, so a failed load leaves an empty directory rather than a partial one.
DirLoad Directory::Load(uint32_t firstCluster) {
  clusters_.clear();
  bytes_.clear();
  dirtySectors_.clear();
  ChainWalk walk = table_.Chain(firstCluster);
  if (walk.fault == ChainFault::kReadFailed) return DirLoad::kReadFailed;
  if (!walk.Ok()) return DirLoad::kBrokenChain;
  const size_t clusterBytes = boot_.ClusterBytes();
  // Checked before the buffer is allocated, so a very long chain cannot ask for memory without
  // bound.
  if (walk.clusters.size() * clusterBytes > kMaxDirectorySlots * kSlotBytes)
    return DirLoad::kTooLarge;
  std::vector<uint8_t> bytes(walk.clusters.size() * clusterBytes);
  for (size_t i = 0; i < walk.clusters.size(); ++i) {
    if (io_.ReadSectors(boot_.ClusterFirstSector(walk.clusters[i]), boot_.sectorsPerCluster,
                        &bytes[i * clusterBytes]) != 0)
      return DirLoad::kReadFailed;
  }
  clusters_ = std::move(walk.clusters);
  bytes_ = std::move(bytes);
  dirtySectors_.assign(bytes_.size() / kSectorBytes, false);
  return DirLoad::kOk;
}

void Directory::MarkDirty(size_t slot) {
  // With 32-byte slots a sector holds 16, so slot 35 flags sector 2.
  dirtySectors_[slot * kSlotBytes / kSectorBytes] = true;
}

// The index must lie within the loaded slots; it is not checked here.
void Directory::SetSlot(size_t index, const uint8_t* entry) {
  std::memcpy(&bytes_[index * kSlotBytes], entry, kSlotBytes);
  MarkDirty(index);
}

// Only the first byte changes and the rest of the slot stays. The pieces of a long name are slots
// of their own and need their own calls.
void Directory::DeleteSlot(size_t index) {
  bytes_[index * kSlotBytes] = kSlotDeleted;
  MarkDirty(index);
}

// Gathers long-name pieces until the short entry that follows them. A name of 20 characters has
// piece 2 first, filling units 13 to 25, then piece 1 with units 0 to 12, then its short entry.
// Pieces that do not fit this pattern end up in orphanPieces, in slot order. Volume labels and dot
// entries are listed too.
DirListing Directory::List() const {
  DirListing listing;
  listing.endSlot = SlotCount();
  // One allocation for a directory of any size: a root of thousands of entries would
  // otherwise be copied over and over as the list grows.
  listing.entries.reserve(std::min<size_t>(SlotCount(), EndIndex()));
  PendingLongName pending;
  auto dropPending = [&] {
    listing.orphanPieces.insert(listing.orphanPieces.end(), pending.slots.begin(),
                                pending.slots.end());
    pending = {};
  };
  for (size_t i = 0; i < SlotCount(); ++i) {
    const uint8_t* e = Slot(i);
    if (e[0] == kSlotEnd) {
      listing.endSlot = i;
      break;
    }
    if (e[0] == kSlotDeleted) {
      dropPending();
      continue;
    }
    if (IsLongNamePiece(e)) {
      uint8_t order = e[0] & kLongNameOrderMask;
      bool valid = order >= 1 && order <= kLongNameMaxPieces;
      if ((e[0] & kLongNameLastPiece) != 0) {
        // A new name begins; whatever was gathered belongs to nothing.
        dropPending();
        if (!valid) {
          listing.orphanPieces.push_back(i);
          continue;
        }
        pending.checksum = e[kLongNameChecksumOffset];
        pending.expected = order;
        pending.units.assign(size_t{order} * 13, u'\0');
      } else if (!valid || pending.slots.empty() || order != pending.expected ||
                 e[kLongNameChecksumOffset] != pending.checksum) {
        // One piece out of order or with another checksum spoils the whole name, so the pieces
        // gathered so far become orphans along with it.
        dropPending();
        listing.orphanPieces.push_back(i);
        continue;
      }
      pending.slots.push_back(i);
      for (size_t k = 0; k < 13; ++k)
        pending.units[(order - 1) * 13 + k] = UnitAt(e, kLongNameUnitOffsets[k]);
      --pending.expected;
      continue;
    }
    DirEntry entry;
    entry.shortSlot = i;
    entry.firstSlot = i;
    std::memcpy(entry.shortField.data(), e, kShortNameBytes);
    entry.attributes = e[11];
    entry.firstCluster = SlotFirstCluster(e);
    entry.size = GetLe32(e + 28);
    // The checksum ties the pieces to this short name. If the short entry was replaced without its
    // long name, the two no longer match and the entry is listed by its short name alone.
    if (!pending.slots.empty() && pending.expected == 0 &&
        pending.checksum == ShortNameChecksum(entry.shortField)) {
      // Any slot that breaks the sequence drops the pending name, so firstSlot to shortSlot is an
      // unbroken run belonging to this entry.
      entry.firstSlot = pending.slots.front();
      // A name that fills its last piece has no terminator; find then gives npos and substr keeps
      // all units.
      size_t end = pending.units.find(u'\0');
      entry.longName = pending.units.substr(0, end);
      pending = {};
    } else {
      dropPending();
    }
    listing.entries.push_back(entry);
  }
  // Pieces at the very end, with no short entry after them, are orphans as well.
  dropPending();
  return listing;
}

// A name matches by its long or its short form, and the first match in slot order wins. Volume
// labels are skipped because they name the volume, not a file.
std::optional<DirEntry> Directory::Find(const Utf16& name) const {
  auto asShort = AsShortField(name);
  for (const auto& entry : List().entries) {
    if (entry.IsLabel()) continue;
    if (!entry.longName.empty() && EqualIgnoringCase(entry.longName, name)) return entry;
    if (asShort && EqualIgnoringCase(entry.shortField, *asShort)) return entry;
  }
  return std::nullopt;
}

// The excepted slot lets an entry be renamed without clashing with itself. Without one, the
// comparison with an empty optional is false for every entry, so none is left out.
bool Directory::ShortNameTaken(const ShortField& field,
                               std::optional<size_t> exceptShortSlot) const {
  for (const auto& entry : List().entries) {
    if (entry.IsLabel() || entry.shortSlot == exceptShortSlot) continue;
    if (EqualIgnoringCase(entry.shortField, field)) return true;
  }
  return false;
}

// Slots from the end mark onward count as unused whatever they contain; a directory without a mark
// ends at its last slot.
size_t Directory::EndIndex() const {
  for (size_t i = 0; i < SlotCount(); ++i)
    if (Slot(i)[0] == kSlotEnd) return i;
  return SlotCount();
}

// A run may begin in deleted slots and go on past the end mark: with 7 and 8 deleted and the end
// at 9, a run of 3 starts at 7. No result means the directory has to grow first; a count of 0 also
// finds none.
std::optional<size_t> Directory::FindFreeRun(size_t count) const {
  const size_t end = EndIndex();
  size_t runStart = 0;
  size_t runLength = 0;
  for (size_t i = 0; i < SlotCount(); ++i) {
    bool free = i >= end || Slot(i)[0] == kSlotDeleted;
    if (!free) {
      runLength = 0;
      continue;
    }
    if (runLength == 0) runStart = i;
    if (++runLength == count) return runStart;
  }
  return std::nullopt;
}

// Gives SlotCount when the last slot is in use, and 0 when every slot is free.
size_t Directory::TrailingFreeStart() const {
  const size_t end = EndIndex();
  size_t start = SlotCount();
  while (start > 0 && (start - 1 >= end || Slot(start - 1)[0] == kSlotDeleted)) --start;
  return start;
}

// Extends only the copy in memory; linking the clusters into the directory's chain in the
// allocation table is up to the caller.
void Directory::AppendClusters(const std::vector<uint32_t>& clusters) {
  const size_t firstSlot = SlotCount();
  clusters_.insert(clusters_.end(), clusters.begin(), clusters.end());
  bytes_.resize(clusters_.size() * boot_.ClusterBytes(), 0);
  dirtySectors_.resize(bytes_.size() / kSectorBytes, false);
  // New clusters may still hold old file data on the card, so every new sector is flagged and goes
  // out as zeros, which read as end marks.
  for (size_t slot = firstSlot; slot < SlotCount(); ++slot) MarkDirty(slot);
}

bool Directory::HasChanges() const {
  for (bool dirty : dirtySectors_)
    if (dirty) return true;
  return false;
}

bool Directory::HoldsLongNamePiece(size_t sector) const {
  const size_t perSector = kSectorBytes / kSlotBytes;
  for (size_t i = sector * perSector; i < (sector + 1) * perSector && i < SlotCount(); ++i) {
    const uint8_t* e = Slot(i);
    // Deleted and unused slots can keep the attribute byte of an old piece, so the first byte is
    // checked as well.
    if (e[0] != kSlotDeleted && e[0] != kSlotEnd && IsLongNamePiece(e)) return true;
  }
  return false;
}

// Writes the flagged sectors that overlap slots from up to, but not including, to. Whole sectors
// go out, so changes in neighbouring slots go along: slots 10 to 20 cover sectors 0 and 1.
uint16_t Directory::WriteChanges(size_t from, size_t to) {
  const size_t perCluster = boot_.sectorsPerCluster;
  const size_t first = from * kSlotBytes / kSectorBytes;
  const size_t end =
      std::min(dirtySectors_.size(), (to * kSlotBytes + kSectorBytes - 1) / kSectorBytes);
  // Maps a sector of the directory to the card: with 8 sectors per cluster, sector 19 is the
  // fourth sector of the third cluster in the chain.
  auto cardSector = [&](size_t s) {
    return boot_.ClusterFirstSector(clusters_[s / perCluster]) +
           static_cast<uint32_t>(s % perCluster);
  };
  // Runs from the top down, so when an entry spans two separately written sectors, the one with
  // its short slot is written before the one with its earlier pieces.
  for (size_t s = end; s-- > first;) {
    if (!dirtySectors_[s]) continue;
    // Changed sectors that lie side by side on the card go out in one write (a root of
    // thousands of entries is cleared in a few writes instead of hundreds), but a sector
    // with a long name goes alone, after the sectors above it: a write cut short may
    // keep any of its sectors.
    size_t low = s;
    while (low > first && dirtySectors_[low - 1] && cardSector(low - 1) + 1 == cardSector(low) &&
           !HoldsLongNamePiece(low - 1))
      --low;
    const auto count = static_cast<uint32_t>(s - low + 1);
    if (uint16_t rc = io_.WriteSectors(cardSector(low), count, &bytes_[low * kSectorBytes]);
        rc != 0)
      return rc;
    // Cleared after each successful write, so after a failure only the sectors not yet written
    // stay flagged and another call resumes with them.
    for (size_t k = low; k <= s; ++k) dirtySectors_[k] = false;
    s = low;
  }
  return 0;
}

}  // namespace tk6200::fat
