// Puts PROFILE.INI right after the volume label, clears every other root entry and
// frees its clusters, and moves the profile's data to the lowest free cluster.
#include <string>

#include "card/engine/Fat32Dir.h"
#include "app/TextFormat.h"
#include "card/engine/Fat32Disk.h"
#include "card/engine/Fat32Table.h"
#include "card/LittleEndian.h"

namespace tk6200 {
namespace {

// A slot that names a live file or folder. Deleted entries (0xE5) and names that
// cannot start an entry own no clusters; 0x05 stands for a name starting with 0xE5,
// and bytes from 0x80 on start names in the card's code page.
bool HoldsLiveName(uint8_t firstByte) {
  return firstByte != kSlotDeleted && (firstByte > 0x20 || firstByte == 0x05);
}

}  // namespace

std::optional<size_t> Fat32DirCls::FindProfileSlot() const {
  for (size_t i = 1; i < slots_.size(); ++i) {
    if (IsProfileSlot(slots_[i])) return i;
  }
  return std::nullopt;
}

bool Fat32DirCls::PlaceProfileFirst(const std::string& profile) {
  if (profile.empty()) return false;
  disk_.WriteLine("\nPlace profile.ini first in directory");
  std::optional<size_t> found = FindProfileSlot();
  if (!found) {
    disk_.WriteLine("\nProfile.ini not found");
    return false;
  }
  // Only the short entry moves; the slots between the label and it shift by one.
  Fat32Slot profileSlot = slots_[*found];
  for (size_t k = *found; k > 1; --k) slots_[k] = slots_[k - 1];
  slots_[1] = profileSlot;
  return true;
}

bool Fat32DirCls::RemoveAllButProfile(const std::string& profile) {
  Fat32TblCls* table = disk_.FatTable();
  if (table == nullptr) return false;
  if (!profile.empty()) {
    disk_.WriteLine("\nRemove files after profile.ini");
    std::optional<size_t> found = FindProfileSlot();
    if (found) {
      uint32_t freed = RemoveEntriesAfter(slots_, *found);
      // A folder that could not be read would leave its files' clusters allocated
      // with nothing pointing at them: write nothing.
      if (folderUnread_) return false;
      // Nothing to free is a card already in shape, not a failure.
      if (freed == 0) return true;
      if (!table->WriteFat()) {
        LogFormatted(disk_, "RemoveAll(ButProfile): Write FAT failed!");
        return false;
      }
      return true;
    }
    disk_.WriteLine("\nNo Profile.ini ");
  }
  uint32_t freed = RemoveEntriesAfter(slots_, 0);
  if (folderUnread_) return false;
  if (freed == 0) return true;
  if (!table->WriteFat()) {
    LogFormatted(disk_, "RemoveAllButProfile: Write FAT failed!");
    return false;
  }
  return true;
}

uint32_t Fat32DirCls::RemoveEntriesAfter(Fat32SlotList& slots, size_t start) {
  folderUnread_ = false;
  if (start >= slots.size()) return 0;
  // The root directory's own clusters are never freed through an entry that points
  // back at them.
  std::set<uint32_t> visited = RootChain();
  return ClearSlots(slots, start + 1, visited, nullptr);
}

std::set<uint32_t> Fat32DirCls::RootChain() const {
  std::set<uint32_t> chain;
  const Fat32TblCls* table = disk_.FatTable();
  if (table == nullptr) return chain;
  const std::vector<uint32_t>& fat = table->Entries();
  for (uint32_t n = firstCluster_; n >= 2 && n < fat.size() && chain.insert(n).second;) {
    n = fat[n];
  }
  return chain;
}

uint32_t Fat32DirCls::ClearSlots(Fat32SlotList& slots, size_t from, std::set<uint32_t>& visited,
                                 bool* reachedEnd) {
  // Cleared slots take the second-to-last slot's bytes when that slot is free;
  // a live entry there must not be copied, so an all-zero slot is used instead.
  Fat32Slot blank{};
  if (slots.size() >= 2) {
    const Fat32Slot& candidate = slots[slots.size() - 2];
    if (candidate[0] == kSlotEnd || candidate[0] == kSlotDeleted) blank = candidate;
  }
  uint32_t count = 0;
  for (size_t i = from; i < slots.size(); ++i) {
    if (slots[i][0] == kSlotEnd) {
      if (reachedEnd != nullptr) *reachedEnd = true;
      break;
    }
    Fat32EntryRec record = ParseEntry(slots[i]);
    bool live = HoldsLiveName(record.raw[0]);
    if (record.isSubdirectory && record.firstCluster != 0 && live) {
      count += ClearSubdirectory(record.firstCluster, visited);
    } else if (record.isLongName || (record.raw[11] & kAttrDirectory) != 0 ||
               record.isVolumeLabel || IsDotEntry(record) || !live) {
      // Long names, directories without clusters, dot entries, labels and deleted
      // entries own no clusters (a deleted entry's old clusters may be another file's).
    } else {
      count += FreeChain(record.firstCluster);
    }
    slots[i] = blank;
  }
  return count;
}

uint32_t Fat32DirCls::ClearSubdirectory(uint32_t first, std::set<uint32_t>& visited) {
  Fat32TblCls* table = disk_.FatTable();
  if (table == nullptr || visited.count(first) != 0) return 0;
  std::vector<uint32_t>& fat = table->Entries();
  // Every cluster of the directory is cleared, each at most once: a damaged card
  // whose entries lead back into a directory already being cleared cannot loop.
  std::vector<uint32_t> chain;
  for (uint32_t n = first; n >= 2 && n < fat.size() && visited.insert(n).second; n = fat[n]) {
    chain.push_back(n);
  }
  uint32_t count = 0;
  bool reachedEnd = false;
  for (size_t k = 0; k < chain.size() && !reachedEnd; ++k) {
    Fat32SlotList slots = ReadEntries(chain[k]);
    if (slots.empty()) folderUnread_ = true;
    // The first cluster starts with the "." entry, which the search skips.
    count += ClearSlots(slots, k == 0 ? 1 : 0, visited, &reachedEnd);
  }
  for (uint32_t n : chain) fat[n] = 0;
  return count + static_cast<uint32_t>(chain.size());
}

bool Fat32DirCls::MoveFatForFile(const std::string& name) {
  disk_.WriteLineOnNewLine(std::string("\nMove data for file ") + name);
  for (size_t i = 1; i < slots_.size(); ++i) {
    if (ParseEntry(slots_[i]).name != name) continue;
    bool moved = MoveFirstCluster(slots_[i]);
    if (moved && !disk_.FatTable()->WriteFat()) {
      LogFormatted(disk_, "MoveFatForFile: Write FAT failed!");
    }
    return moved;
  }
  disk_.WriteLineOnNewLine(std::string("\nNo file to move ") + name);
  return false;
}

bool Fat32DirCls::MoveFirstCluster(Fat32Slot& slot) {
  Fat32TblCls* table = disk_.FatTable();
  if (table == nullptr) return false;
  std::vector<uint32_t>& fat = table->Entries();
  uint32_t first = (static_cast<uint32_t>(GetLe16(&slot[20])) << 16) | GetLe16(&slot[26]);
  if (first <= 1 || first >= fat.size()) return false;
  std::optional<uint32_t> target = LowestFreeCluster(first);
  if (!target || *target < 2) return false;
  std::vector<uint8_t> data = disk_.ReadCluster(first);
  if (data.empty()) return false;
  if (disk_.WriteCluster(*target, data) != 0) return false;

  Fat32Slot oldSlot = slot;
  fat[*target] = fat[first];
  fat[first] = 0;
  PutLe16(&slot[26], static_cast<uint16_t>(*target & 0xFFFF));
  PutLe16(&slot[20], static_cast<uint16_t>(*target >> 16));
  if (table->WriteFat()) return true;
  // When no FAT copy reached the card, the card still describes the old place:
  // keep memory the same, so that the directory written later matches it.
  if (table->CopiesWritten() == 0) {
    fat[first] = fat[*target];
    fat[*target] = 0;
    slot = oldSlot;
  }
  return false;
}

}  // namespace tk6200
