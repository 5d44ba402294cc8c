#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "card/fat/BootSector.h"
#include "card/fat/SectorIo.h"

namespace tk6200::fat {

// Why a chain walk stopped before an end-of-chain mark.
enum class ChainFault { kNone, kLoops, kLeavesDataArea, kRunsIntoFree, kReadFailed };

struct ChainWalk {
  std::vector<uint32_t> clusters;
  ChainFault fault = ChainFault::kNone;
  bool Ok() const { return fault == ChainFault::kNone; }
};

// The file allocation table of a mounted volume. Only the FAT sectors an operation
// touches are read (in blocks, from the copy in use); changed sectors are remembered
// and written, alone, to every copy in use. The FSInfo free count and next-free hint are
// kept in step with every change without a second scan of the table.
class AllocationTable {
 public:
  // Reads the copy in use (the first, or the active one when mirroring is off).
  AllocationTable(SectorIo& io, const BootSector& boot);
  // Reads the given copy; for comparing copies.
  AllocationTable(SectorIo& io, const BootSector& boot, uint32_t copy);

  // One past the highest cluster that both the data area and the FAT hold.
  uint32_t ClusterLimit() const { return limit_; }
  bool IsDataCluster(uint32_t cluster) const { return cluster >= 2 && cluster < limit_; }

  // The entry without its reserved top bits. A failed read gives the end-of-chain
  // value and sets Failed().
  uint32_t Entry(uint32_t cluster);
  // All 32 bits of the entry.
  uint32_t RawEntry(uint32_t cluster);
  // Sets the 28 bits of an entry, keeping the reserved top bits.
  void Set(uint32_t cluster, uint32_t value);
  bool Failed() const { return failed_; }

  // The clusters of the chain from first, in order. A walk that leaves the data area,
  // meets a free entry, or comes back to a cluster it has passed stops with the fault.
  ChainWalk Chain(uint32_t first);

  // Calls visit(cluster, entry) for every data cluster whose entry is not free, in
  // order, and returns how many there were. The table is read block by block and a
  // sector of free entries costs one comparison, so a scan costs what the used part of
  // the card costs. Stops early when a read fails (Failed()).
  uint32_t ForEachUsed(const std::function<void(uint32_t cluster, uint32_t entry)>& visit);
  // Free clusters of the data area as the table says, whatever FSInfo says.
  uint32_t CountFree();

  // The lowest free cluster below `below`.
  std::optional<uint32_t> LowestFreeBelow(uint32_t below);
  // Finds count free clusters from the next-free hint onward (wrapping round), links
  // them into one chain and returns them; nothing changes and the list is empty when
  // the volume has fewer free clusters.
  std::vector<uint32_t> AllocateChain(uint32_t count);
  // Free clusters of the data area: the card's FSInfo count when it is plausible (kept
  // current through every change), else counted once.
  uint32_t FreeCount();
  uint32_t NextFreeHint() const { return hint_; }

  bool HasChanges() const;
  // Writes the changed sectors to every FAT copy in use, one copy after the other.
  // 0, or the status of the write that failed (later copies are then not written).
  uint16_t WriteChanges();
  // How many copies the last WriteChanges completed.
  uint32_t CopiesWritten() const { return copiesWritten_; }

  // FSInfo: before the first change reaches the card its count is marked unknown, so
  // that a card left half-written never shows a wrong count; after the last one the
  // true count and hint are written. A sector without the FSInfo signatures is left
  // alone. 0 or the sector status.
  uint16_t MarkFsInfoUnknown();
  uint16_t WriteFsInfo();

 private:
  static constexpr uint32_t kBlockSectors = 64;
  static constexpr size_t kMostCleanBlocks = 128;  // 4 MiB of clean FAT held at most
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;  // filled by the read, so never zeroed first
    std::vector<bool> dirty;           // per sector
  };
  uint8_t* EntryBytes(uint32_t cluster, bool forWrite);
  Block* LoadBlock(uint32_t index);
  void EvictCleanBlocks();
  bool LoadFsInfo();

  SectorIo& io_;
  BootSector boot_;
  uint32_t copy_;
  uint32_t limit_ = 0;
  std::map<uint32_t, Block> blocks_;
  bool failed_ = false;
  std::optional<uint32_t> freeCount_;
  uint32_t hint_ = 2;
  uint32_t copiesWritten_ = 0;
  bool fsInfoLoaded_ = false;
  bool fsInfoValid_ = false;
  Sector fsInfo_{};
};

}  // namespace tk6200::fat
