/*
 * Reads a FAT32 allocation table in blocks of 64 sectors, changes entries in memory and writes the
 * changed sectors back. Single-entry reads and changes go through EntryBytes, which has LoadBlock
 * fetch the block and flags the sector when the caller means to write. Set also keeps the free
 * count and the next-free hint current, and both chain allocation and the FSInfo sector use those
 * numbers. A failed read sets failed_, which nothing here clears and which makes WriteChanges
 * refuse. A change goes to the card in the order MarkFsInfoUnknown, WriteChanges, WriteFsInfo.
 */
#include "card/fat/AllocationTable.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "card/fat/LittleEndian.h"

namespace tk6200::fat {

AllocationTable::AllocationTable(SectorIo& io, const BootSector& boot)
    : AllocationTable(io, boot, boot.ActiveFat()) {}

AllocationTable::AllocationTable(SectorIo& io, const BootSector& boot, uint32_t copy)
    : io_(io), boot_(boot), copy_(copy) {
  // The FAT may have room for more or fewer entries than the volume has clusters, so the smaller
  // bound wins. 100 FAT sectors hold 12800 entries; 12000 data clusters end at number 12001, which
  // makes limit_ 12002.
  uint64_t entries = uint64_t{boot.fatSize} * kSectorBytes / 4;
  limit_ = static_cast<uint32_t>(std::min<uint64_t>(entries, boot.LastDataCluster() + 1));
}

// Returns the cached block or reads it; null means the read failed. A later load may drop a clean
// block, so the pointer must not be kept across one.
AllocationTable::Block* AllocationTable::LoadBlock(uint32_t index) {
  auto found = blocks_.find(index);
  if (found != blocks_.end()) return &found->second;
  // Evicting before the read keeps the new block itself from being dropped. Blocks with changes
  // stay, so the map can grow past the limit.
  if (blocks_.size() >= kMostCleanBlocks) EvictCleanBlocks();
  uint32_t first = index * kBlockSectors;
  // The last block is shorter when the FAT is not a multiple of 64 sectors: of 100 sectors, block
  // 1 holds 36.
  uint32_t count = std::min(kBlockSectors, boot_.fatSize - first);
  Block block;
  block.bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t{count} * kSectorBytes);
  if (io_.ReadSectors(boot_.FatCopySector(copy_) + first, count, block.bytes.get()) != 0) {
    failed_ = true;
    return nullptr;
  }
  block.dirty.assign(count, false);
  return &blocks_.emplace(index, std::move(block)).first->second;
}

// One changed sector keeps its whole block, because the change exists only in memory until
// WriteChanges.
void AllocationTable::EvictCleanBlocks() {
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    bool dirty =
        std::find(it->second.dirty.begin(), it->second.dirty.end(), true) != it->second.dirty.end();
    it = dirty ? std::next(it) : blocks_.erase(it);
  }
}

// Cluster 10000 starts at byte 40000, which is FAT sector 78: block 1, sector 14 of that block,
// byte 7232 from the block's start.
uint8_t* AllocationTable::EntryBytes(uint32_t cluster, bool forWrite) {
  uint64_t byte = uint64_t{cluster} * 4;
  uint32_t sector = static_cast<uint32_t>(byte / kSectorBytes);
  if (sector >= boot_.fatSize) return nullptr;
  Block* block = LoadBlock(sector / kBlockSectors);
  if (block == nullptr) return nullptr;
  // Flagged before the caller stores anything, so asking to write counts as a change even if the
  // value stays the same.
  if (forWrite) block->dirty[sector % kBlockSectors] = true;
  return block->bytes.get() +
         (byte - uint64_t{sector / kBlockSectors} * kBlockSectors * kSectorBytes);
}

// A cluster beyond the FAT also gives the end-of-chain value, but without setting failed_.
uint32_t AllocationTable::RawEntry(uint32_t cluster) {
  const uint8_t* at = EntryBytes(cluster, false);
  return at == nullptr ? kEndOfChain : GetLe32(at);
}

uint32_t AllocationTable::Entry(uint32_t cluster) {
  return RawEntry(cluster) & kEntryMask;
}

void AllocationTable::Set(uint32_t cluster, uint32_t value) {
  LoadFsInfo();  // the count must be known before the first change, to keep it current
  uint8_t* at = EntryBytes(cluster, true);
  if (at == nullptr) {
    failed_ = true;
    return;
  }
  uint32_t old = GetLe32(at);
  uint32_t next = (old & kReservedEntryBits) | (value & kEntryMask);
  // Only a step between free and used moves the count; relinking a used entry leaves it alone.
  // While the count is unknown nothing is adjusted, and a later scan sees this change in the table
  // anyway.
  if (freeCount_ && IsDataCluster(cluster)) {
    bool wasFree = (old & kEntryMask) == kFreeCluster;
    bool isFree = (value & kEntryMask) == kFreeCluster;
    if (wasFree && !isFree) --*freeCount_;
    if (!wasFree && isFree) ++*freeCount_;
  }
  // Freeing a cluster can only lower the hint, so the next allocation starts at the freed room.
  if ((value & kEntryMask) == kFreeCluster && IsDataCluster(cluster) && cluster < hint_)
    hint_ = cluster;
  PutLe32(at, next);
}

// On a fault the list keeps the clusters walked before it. If cluster 5 links to itself, the
// result is the list {5} with kLoops.
ChainWalk AllocationTable::Chain(uint32_t first) {
  // Most chains on a card are a cluster or a few long: those are checked for a loop
  // against the clusters walked so far, and only longer ones get a set (a tidy walks
  // tens of thousands of chains).
  constexpr size_t kSearchedChain = 32;
  ChainWalk walk;
  std::unordered_set<uint32_t> passed;
  auto comesBack = [&](uint32_t cluster) {
    if (walk.clusters.size() < kSearchedChain)
      return std::find(walk.clusters.begin(), walk.clusters.end(), cluster) != walk.clusters.end();
    // The set is filled once, when the 33rd cluster is checked. From then on one insert both tests
    // a cluster and records it.
    if (passed.empty()) passed.insert(walk.clusters.begin(), walk.clusters.end());
    return !passed.insert(cluster).second;
  };
  uint32_t cluster = first;
  while (true) {
    if (!IsDataCluster(cluster)) {
      walk.fault = ChainFault::kLeavesDataArea;
      return walk;
    }
    if (comesBack(cluster)) {
      walk.fault = ChainFault::kLoops;
      return walk;
    }
    walk.clusters.push_back(cluster);
    uint32_t next = Entry(cluster);
    // Must come before the end-mark test: a failed read looks like an end of chain and would pass
    // for a complete one.
    if (failed_) {
      walk.fault = ChainFault::kReadFailed;
      return walk;
    }
    if (next >= kEndOfChainMin) return walk;
    if (next == kFreeCluster) {
      walk.fault = ChainFault::kRunsIntoFree;
      return walk;
    }
    // A link that is neither free nor an end mark, such as 1 or a number past the limit, is caught
    // by the IsDataCluster test of the next round.
    cluster = next;
  }
}

// An empty result means either no free cluster or a failed read; Failed() tells them apart.
std::optional<uint32_t> AllocationTable::LowestFreeBelow(uint32_t below) {
  uint32_t top = std::min(below, limit_);
  for (uint32_t n = 2; n < top; ++n) {
    if (Entry(n) == kFreeCluster && !failed_) return n;
    if (failed_) return std::nullopt;
  }
  return std::nullopt;
}

// Collects all clusters before linking any, so a failed read during the search, or an FSInfo count
// higher than the table bears out, returns with the entries unchanged.
std::vector<uint32_t> AllocationTable::AllocateChain(uint32_t count) {
  std::vector<uint32_t> found;
  if (count == 0) return found;
  if (FreeCount() < count) return found;
  // FreeCount has loaded FSInfo by now, so hint_ may already come from the card.
  uint32_t start = IsDataCluster(hint_) ? hint_ : 2;
  for (uint64_t step = 0; step < limit_ - 2 && found.size() < count; ++step) {
    // Wraps within 2 .. limit_ - 1: with limit_ 10 and start 8 the order is 8, 9, 2, 3 and so on,
    // each cluster once.
    uint32_t n = static_cast<uint32_t>(2 + (start - 2 + step) % (limit_ - 2));
    if (Entry(n) == kFreeCluster) found.push_back(n);
    if (failed_) return {};
  }
  if (found.size() < count) return {};
  // Clusters 5, 6 and 9 become 5 -> 6 -> 9 -> end, and the hint moves to 10.
  for (size_t i = 0; i < found.size(); ++i)
    Set(found[i], i + 1 < found.size() ? found[i + 1] : kEndOfChain);
  uint32_t after = found.back() + 1;
  hint_ = IsDataCluster(after) ? after : 2;
  return found;
}

bool AllocationTable::LoadFsInfo() {
  if (fsInfoLoaded_) return fsInfoValid_;
  // Set before the read, so the sector is tried only once and later calls repeat the first answer.
  fsInfoLoaded_ = true;
  // An FSInfo sector must lie in the reserved area, never on sector 0.
  if (boot_.fsInfoSector == 0 || boot_.fsInfoSector >= boot_.reservedSectors) return false;
  if (io_.ReadSectors(boot_.fsInfoSector, 1, fsInfo_.data()) != 0) {
    // A count that cannot be read cannot be kept true: nothing may be written.
    failed_ = true;
    return false;
  }
  FsInfo info = DecodeFsInfo(fsInfo_.data());
  fsInfoValid_ = info.signaturesValid;
  if (fsInfoValid_) {
    // With 1000 data clusters limit_ is 1002, so a stored count of 1000 is taken and 1001 is not.
    // A refused count stays empty and makes FreeCount scan the table.
    if (info.freeCount <= limit_ - 2) freeCount_ = info.freeCount;
    if (IsDataCluster(info.nextFree)) hint_ = info.nextFree;
  }
  return fsInfoValid_;
}

uint32_t AllocationTable::ForEachUsed(
    const std::function<void(uint32_t cluster, uint32_t entry)>& visit) {
  static constexpr Sector kFreeSector{};
  constexpr uint32_t kEntriesPerSector = kSectorBytes / 4;
  uint32_t used = 0;
  for (uint32_t sector = 0; uint64_t{sector} * kEntriesPerSector < limit_; ++sector) {
    Block* block = LoadBlock(sector / kBlockSectors);
    if (block == nullptr) return used;
    const uint8_t* bytes = block->bytes.get() + size_t{sector % kBlockSectors} * kSectorBytes;
    // A free entry with reserved top bits set fails this comparison; the masked test in the loop
    // below still skips it.
    if (std::memcmp(bytes, kFreeSector.data(), kSectorBytes) == 0) continue;
    // Entries 0 and 1 belong to no cluster, and the last sector may run past the data area: with
    // limit_ 300 the third sector is read from 256 to 299, not to 383.
    const uint32_t first = std::max(sector * kEntriesPerSector, 2u);
    const uint32_t end =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{sector + 1} * kEntriesPerSector, limit_));
    for (uint32_t c = first; c < end; ++c) {
      const uint32_t entry = GetLe32(bytes + size_t{c % kEntriesPerSector} * 4) & kEntryMask;
      if (entry == kFreeCluster) continue;
      ++used;
      visit(c, entry);
    }
  }
  return used;
}

uint32_t AllocationTable::CountFree() {
  const uint32_t used = ForEachUsed([](uint32_t, uint32_t) {});
  return limit_ > 2 ? limit_ - 2 - used : 0;
}

uint32_t AllocationTable::FreeCount() {
  LoadFsInfo();
  if (!freeCount_) {
    const uint32_t count = CountFree();
    // A scan cut short has missed used clusters, so its result must not be kept as the count.
    if (failed_) return 0;
    freeCount_ = count;
  }
  return *freeCount_;
}

bool AllocationTable::HasChanges() const {
  for (const auto& [index, block] : blocks_) {
    if (std::find(block.dirty.begin(), block.dirty.end(), true) != block.dirty.end()) return true;
  }
  return false;
}

// The dirty flags are cleared only after the last copy, since each copy needs them. A failed write
// leaves them set, and a repeated call starts over with the first copy.
uint16_t AllocationTable::WriteChanges() {
  copiesWritten_ = 0;
  if (failed_) return 2;  // a table that could not be read in full is never written
  const uint32_t copies = boot_.FatMirrored() ? boot_.numFats : 1;
  for (uint32_t c = 0; c < copies; ++c) {
    uint32_t copy = boot_.FatMirrored() ? c : boot_.ActiveFat();
    for (const auto& [index, block] : blocks_) {
      for (uint32_t s = 0; s < block.dirty.size(); ++s) {
        if (!block.dirty[s]) continue;
        // Consecutive changed sectors go out in one write.
        uint32_t end = s;
        while (end < block.dirty.size() && block.dirty[end]) ++end;
        uint32_t sector = boot_.FatCopySector(copy) + index * kBlockSectors + s;
        if (uint16_t rc =
                io_.WriteSectors(sector, end - s, block.bytes.get() + size_t{s} * kSectorBytes);
            rc != 0)
          return rc;
        // The loop's own step then passes over sector end, which is either unchanged or past the
        // block.
        s = end;
      }
    }
    ++copiesWritten_;
  }
  for (auto& [index, block] : blocks_) std::fill(block.dirty.begin(), block.dirty.end(), false);
  return 0;
}

uint16_t AllocationTable::MarkFsInfoUnknown() {
  if (!LoadFsInfo()) return failed_ ? 2 : 0;
  FreeCount();  // known before the card's copy is marked unknown
  // Only a copy is marked, so fsInfo_ keeps the sector as it was read until WriteFsInfo updates
  // it.
  Sector marked = fsInfo_;
  PutLe32(&marked[kFsInfoFreeCountOffset], kUnknownCount);
  return io_.WriteSectors(boot_.fsInfoSector, 1, marked.data());
}

uint16_t AllocationTable::WriteFsInfo() {
  if (!LoadFsInfo()) return 0;
  PutLe32(&fsInfo_[kFsInfoFreeCountOffset], FreeCount());
  PutLe32(&fsInfo_[kFsInfoNextFreeOffset], hint_);
  return io_.WriteSectors(boot_.fsInfoSector, 1, fsInfo_.data());
}

}  // namespace tk6200::fat
