#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/fat/SectorIo.h"

namespace tk6200::fat {

enum class FindingKind {
  kBootSector,       // not a FAT32 volume this program can walk
  kReadError,        // a sector could not be read
  kBrokenChain,      // a chain loops, leaves the data area or runs into a free cluster
  kCrossLink,        // a cluster belongs to two entries (or to an entry and a folder)
  kBadEntry,         // a directory entry that no reader may trust
  kOrphanLongName,   // long-name pieces that belong to no entry
  kFatCopiesDiffer,  // FAT copies in use disagree on a cluster that an entry owns
  kFreeCountWrong,   // the FSInfo free count is neither unknown nor true
  kLostClusters,     // clusters in use that no entry owns
};

struct Finding {
  FindingKind kind;
  std::string text;
};

// Checks a FAT32 volume the way a careful reader would walk it: every folder once (no
// recursion, so any depth), every chain against the data area, against loops and
// against every other chain, the FAT copies on the clusters in use, and the FSInfo free
// count. Returns what is wrong; empty for a consistent volume. With freeClusters, the
// number of free clusters the walk counted is stored there (left empty when the FAT could
// not be read whole), so that a caller needs no second pass over the FAT. A volume that
// is larger than `deviceBytes` counts as no FAT32 volume.
std::vector<Finding> CheckVolume(SectorIo& io, std::optional<uint32_t>* freeClusters = nullptr,
                                 uint64_t deviceBytes = UINT64_MAX);

// Only the findings of other kinds than `allowed`.
std::vector<Finding> FindingsOtherThan(const std::vector<Finding>& findings, FindingKind allowed);

}  // namespace tk6200::fat
