#include "card/operations/RootCleanup.h"

#include <cstring>

#include "app/TextFormat.h"
#include "card/fat/SlotRecord.h"
#include "card/operations/CardMessages.h"

namespace tk6200 {
namespace {

// A slot that names a live file or folder. Deleted entries (0xE5) and names that
// cannot start an entry own no clusters; 0x05 stands for a name starting with 0xE5,
// and bytes from 0x80 on start names in the card's code page.
bool HoldsLiveName(uint8_t firstByte) {
  return firstByte != fat::kSlotDeleted && (firstByte > 0x20 || firstByte == fat::kSlotEscapedE5);
}

bool IsFileEntry(const fat::DirEntry& e) {
  return !e.IsDirectory() && !e.IsLabel() && HoldsLiveName(e.shortField[0]);
}

}  // namespace

RootCleanup::RootCleanup(CardSession& session)
    : session_(session), root_(*session.Root()), table_(*session.Table()) {}

bool RootCleanup::IsProfileSlot(const uint8_t* slot) {
  static constexpr char kProfile[] = "PROFILE";
  for (size_t i = 0; i < 7; ++i) {
    char c = static_cast<char>(slot[i] >= 'a' && slot[i] <= 'z' ? slot[i] - 'a' + 'A' : slot[i]);
    if (c != kProfile[i]) return false;
  }
  return true;
}

bool RootCleanup::IsProfileIniSlot(const uint8_t* slot) {
  static constexpr char kProfileIni[] = "PROFILE INI";
  for (size_t i = 0; i < fat::kShortNameBytes; ++i) {
    char c = static_cast<char>(slot[i] >= 'a' && slot[i] <= 'z' ? slot[i] - 'a' + 'A' : slot[i]);
    if (c != kProfileIni[i]) return false;
  }
  return true;
}

const fat::DirListing& RootCleanup::Listing() {
  // Parsed once: a root of thousands of entries costs more to parse than to clean.
  if (!listing_) listing_ = root_.List();
  return *listing_;
}

bool RootCleanup::HasProfileFile() {
  return FindProfileSlot().has_value();
}

std::optional<size_t> RootCleanup::FindProfileSlot() {
  // Only a file is the profile: a folder or a label of that name is not. PROFILE.INI
  // itself wins over PROFILE.BAK or PROFILE1.TXT before it, which only a card without
  // PROFILE.INI keeps.
  for (const fat::DirEntry& e : Listing().entries) {
    if (IsFileEntry(e) && IsProfileIniSlot(root_.Slot(e.shortSlot))) return e.shortSlot;
  }
  for (const fat::DirEntry& e : Listing().entries) {
    if (IsFileEntry(e) && IsProfileSlot(root_.Slot(e.shortSlot))) return e.shortSlot;
  }
  return std::nullopt;
}

std::optional<size_t> RootCleanup::FindLabelSlot() {
  for (const fat::DirEntry& e : Listing().entries) {
    if (e.IsLabel() && HoldsLiveName(e.shortField[0])) return e.shortSlot;
  }
  return std::nullopt;
}

bool RootCleanup::PlaceProfileFirst(const std::string& profile) {
  if (profile.empty()) return false;
  session_.Log().WriteLine("\nPlace profile.ini first in directory");
  if (!FindProfileSlot()) {
    session_.Log().WriteLine("\nProfile.ini not found");
    return false;
  }
  return true;
}

bool RootCleanup::Refuse(const std::string& name, const char* reason) {
  session_.LogMessage(kDamagedChain, name.c_str(), reason);
  refusal_ = "The cluster chain of " + name + " " + reason +
             ": the card is damaged. Nothing was written; repair the card (fsck.fat) or format it.";
  toFree_.clear();
  move_.reset();
  return false;
}

// Adds the clusters of one chain (and, for a folder, of everything in it) to the set
// to be freed. Folders are walked with a stack of their own, each cluster once.
bool RootCleanup::Collect(uint32_t first, const std::string& name, bool isFolder) {
  struct Pending {
    uint32_t first;
    std::string name;
    bool isFolder;
  };
  std::vector<Pending> stack{{first, name, isFolder}};
  while (!stack.empty()) {
    Pending item = stack.back();
    stack.pop_back();
    if (item.first == 0) continue;
    fat::ChainWalk walk = table_.Chain(item.first);
    if (walk.fault == fat::ChainFault::kLoops) return Refuse(item.name, "loops");
    if (walk.fault == fat::ChainFault::kLeavesDataArea)
      return Refuse(item.name, "leaves the data area");
    if (walk.fault == fat::ChainFault::kReadFailed) return Refuse(item.name, "cannot be read");
    for (uint32_t c : walk.clusters) {
      if (keep_.count(c) != 0 || !toFree_.insert(c).second)
        return Refuse(item.name, "is shared with another entry");
    }
    if (!item.isFolder) continue;
    fat::Directory folder(session_, session_.Boot(), table_);
    if (folder.Load(item.first) != fat::DirLoad::kOk) return Refuse(item.name, "cannot be read");
    for (const fat::DirEntry& e : folder.List().entries) {
      if (e.IsDot() || !HoldsLiveName(e.shortField[0])) continue;
      // The label attribute means something only in the root: here it is a file.
      bool sub = e.IsDirectory();
      stack.push_back({e.firstCluster, item.name + "/" + e.ShortName(), sub});
    }
  }
  return true;
}

bool RootCleanup::Plan(std::optional<size_t> keepSlot) {
  planned_ = false;
  toFree_.clear();
  keep_.clear();
  move_.reset();
  // The root's own clusters and the profile's are never freed through another entry.
  fat::ChainWalk rootChain = table_.Chain(session_.Boot().rootCluster);
  keep_.insert(rootChain.clusters.begin(), rootChain.clusters.end());
  if (keepSlot) {
    fat::ChainWalk profile = table_.Chain(fat::SlotFirstCluster(root_.Slot(*keepSlot)));
    if (fat::SlotFirstCluster(root_.Slot(*keepSlot)) != 0) {
      if (!profile.Ok() && profile.fault != fat::ChainFault::kRunsIntoFree)
        return Refuse("PROFILE.INI", "is damaged");
      for (uint32_t c : profile.clusters) {
        if (!keep_.insert(c).second) return Refuse("PROFILE.INI", "is shared with another entry");
      }
    }
  }

  std::optional<size_t> labelSlot = FindLabelSlot();
  for (const fat::DirEntry& e : Listing().entries) {
    if (e.shortSlot == keepSlot) continue;
    if (e.IsDot() || !HoldsLiveName(e.shortField[0])) continue;
    if (e.IsLabel()) {
      // A label owns no clusters; one that names a chain in use (the attribute set on a
      // file by damage or by another program) gives it back, the kept label included.
      if (table_.IsDataCluster(e.firstCluster) &&
          table_.Entry(e.firstCluster) != fat::kFreeCluster &&
          !Collect(e.firstCluster, e.ShortName(), false))
        return false;
      continue;
    }
    if (!Collect(e.firstCluster, e.ShortName(), e.IsDirectory())) return false;
  }

  // The new root: the label first (naming no clusters), then the profile, nothing else.
  std::vector<fat::Slot> kept;
  for (std::optional<size_t> slot : {labelSlot, keepSlot}) {
    if (!slot) continue;
    fat::Slot s;
    std::memcpy(s.data(), root_.Slot(*slot), fat::kSlotBytes);
    if (slot == labelSlot) {
      fat::SetSlotFirstCluster(s.data(), 0);
      std::memset(s.data() + 28, 0, 4);
    }
    kept.push_back(s);
  }
  const fat::Slot blank{};
  for (size_t i = 0; i < root_.SlotCount(); ++i) {
    const uint8_t* wanted = i < kept.size() ? kept[i].data() : blank.data();
    if (std::memcmp(root_.Slot(i), wanted, fat::kSlotBytes) != 0) root_.SetSlot(i, wanted);
  }
  listing_.reset();
  planned_ = true;
  return true;
}

bool RootCleanup::RemoveAllButProfile(const std::string& profile) {
  withProfile_ = !profile.empty();
  if (withProfile_) {
    session_.Log().WriteLine("\nRemove files after profile.ini");
    if (std::optional<size_t> found = FindProfileSlot()) return Plan(found);
    session_.Log().WriteLine("\nNo Profile.ini ");
    withProfile_ = false;
  }
  return Plan(std::nullopt);
}

bool RootCleanup::MoveFatForFile(const std::string& name) {
  session_.Log().WriteLineOnNewLine(std::string("\nMove data for file ") + name);
  if (!planned_) return false;
  for (size_t i = 0; i < root_.SlotCount(); ++i) {
    fat::Slot slot;
    std::memcpy(slot.data(), root_.Slot(i), fat::kSlotBytes);
    fat::SlotRecord record = fat::ParseSlot(slot);
    if (record.name != name || record.isLongName || (slot[11] & fat::kAttrDirectory) != 0 ||
        record.isVolumeLabel)
      continue;
    uint32_t first = record.firstCluster;
    if (!table_.IsDataCluster(first)) return false;
    std::optional<uint32_t> target;
    for (uint32_t c = 2; c < first && !target; ++c) {
      if (toFree_.count(c) != 0 || table_.Entry(c) == fat::kFreeCluster) target = c;
    }
    if (!target || table_.Failed()) return false;
    std::vector<uint8_t> data = session_.ReadCluster(first);
    if (data.empty()) return false;
    move_ = Move{first, *target, i, std::move(data)};
    return true;
  }
  session_.Log().WriteLineOnNewLine(std::string("\nNo file to move ") + name);
  return false;
}

void RootCleanup::FailedWrite() {
  session_.Log().WriteLine(kFormatAgain);
}

bool RootCleanup::WriteRootDir() {
  if (!planned_ || table_.Failed()) return false;
  const bool changesFat = !toFree_.empty() || move_.has_value();
  if (changesFat && table_.MarkFsInfoUnknown() != 0) {
    FailedWrite();
    return false;
  }
  // 1. The directory: what it no longer names becomes lost clusters, nothing worse.
  if (root_.WriteChanges() != 0) {
    FailedWrite();
    return false;
  }
  // 2. The profile's first cluster, copied into a cluster nothing on the card names.
  if (move_ && session_.WriteCluster(move_->target, move_->data) != 0) move_.reset();
  // 3. The FAT: freed chains, and the copy linked into the profile's chain.
  for (uint32_t c : toFree_) {
    if (!move_ || c != move_->target) table_.Set(c, fat::kFreeCluster);
  }
  if (move_) table_.Set(move_->target, table_.Entry(move_->first));
  if (table_.WriteChanges() != 0) {
    LogFormatted(session_.Log(), withProfile_ ? "RemoveAll(ButProfile): Write FAT failed!"
                                              : "RemoveAllButProfile: Write FAT failed!");
    FailedWrite();
    return false;
  }
  // 4. The profile entry names its new first cluster; then the old one is freed.
  if (move_) {
    uint8_t slot[fat::kSlotBytes];
    std::memcpy(slot, root_.Slot(move_->slot), fat::kSlotBytes);
    fat::SetSlotFirstCluster(slot, move_->target);
    root_.SetSlot(move_->slot, slot);
    if (root_.WriteChanges() != 0) {
      FailedWrite();
      return false;
    }
    table_.Set(move_->first, fat::kFreeCluster);
    if (table_.WriteChanges() != 0) {
      LogFormatted(session_.Log(), "MoveFatForFile: Write FAT failed!");
      FailedWrite();
      return false;
    }
  }
  // 5. The counts, true again.
  if (changesFat && table_.WriteFsInfo() != 0) {
    FailedWrite();
    return false;
  }
  return true;
}

}  // namespace tk6200
