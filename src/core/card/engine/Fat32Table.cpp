// The FAT held in memory, and the FSInfo sector kept in step with it.
#include "card/engine/Fat32Table.h"

#include <algorithm>
#include <new>

#include "card/engine/Fat32Disk.h"
#include "card/LittleEndian.h"
#include "card/engine/SectorBuffer.h"

namespace tk6200 {
namespace {

constexpr uint32_t kFsInfoLeadSignature = 0x41615252;
constexpr uint32_t kFsInfoStructSignature = 0x61417272;
constexpr uint32_t kFsInfoTrailSignature = 0xAA550000;
constexpr uint32_t kNoFreeCluster = 0xFFFFFFFF;

}  // namespace

Fat32TblCls::Fat32TblCls(Fat32DiskCls& disk) : disk_(disk) {}

bool Fat32TblCls::ReadFat() {
  entries_.clear();
  const Fat32BootRec& b = disk_.Boot();
  uint64_t bytes = b.FatBytes();
  entryCount_ = static_cast<uint32_t>(bytes / 4);
  SectorBuffer buffer(static_cast<size_t>(bytes));
  if (!buffer) return false;
  if (disk_.PC_read_sectors(b.reservedSectors, b.fatSize, buffer.Data()) != 0) return false;
  try {
    entries_.resize(entryCount_);
  } catch (const std::bad_alloc&) {
    entries_.clear();
    return false;
  }
  for (uint32_t i = 0; i < entryCount_; ++i) entries_[i] = GetLe32(buffer.Data() + 4ull * i);
  return true;
}

bool Fat32TblCls::WriteFat() {
  copiesWritten_ = 0;
  const Fat32BootRec& b = disk_.Boot();
  uint64_t bytes = b.FatBytes();
  // A list that does not cover the table (a failed read) is never written.
  if (static_cast<uint64_t>(entries_.size()) * 4 < bytes) return false;
  if (b.numFats == 0) return true;
  SectorBuffer buffer(static_cast<size_t>(bytes));
  if (!buffer) return false;
  for (uint64_t i = 0; i < bytes / 4; ++i) PutLe32(buffer.Data() + 4 * i, entries_[i]);
  for (uint32_t copy = 0; copy < b.numFats; ++copy) {
    uint32_t sector = b.reservedSectors + copy * b.fatSize;
    if (disk_.PC_write_sectors(sector, b.fatSize, buffer.Data()) != 0) return false;
    ++copiesWritten_;
  }
  UpdateFsInfo();
  return true;
}

uint32_t Fat32TblCls::CountFreeClusters() const {
  const Fat32BootRec& b = disk_.Boot();
  uint64_t end = std::min<uint64_t>(b.LastDataCluster() + 1, entries_.size());
  uint32_t count = 0;
  for (uint64_t n = 2; n < end; ++n) count += entries_[n] == 0 ? 1 : 0;
  return count;
}

uint32_t Fat32TblCls::FirstFreeCluster() const {
  const Fat32BootRec& b = disk_.Boot();
  uint64_t end = std::min<uint64_t>(b.LastDataCluster() + 1, entries_.size());
  for (uint64_t n = 2; n < end; ++n) {
    if (entries_[n] == 0) return static_cast<uint32_t>(n);
  }
  return kNoFreeCluster;
}

// The free count and next-free hint are advisory: a failure to update them is
// reported by the sector layer but does not fail the FAT write.
void Fat32TblCls::UpdateFsInfo() {
  const Fat32BootRec& b = disk_.Boot();
  SectorBuffer sector(kSectorBytes);
  if (!sector || disk_.PC_read_sectors(b.fsInfoSector, 1, sector.Data()) != 0) return;
  uint8_t* s = sector.Data();
  // Not an FSInfo sector (or none at all): leave it alone.
  if (GetLe32(s) != kFsInfoLeadSignature || GetLe32(s + 484) != kFsInfoStructSignature ||
      GetLe32(s + 508) != kFsInfoTrailSignature) {
    return;
  }
  PutLe32(s + 488, CountFreeClusters());
  PutLe32(s + 492, FirstFreeCluster());
  disk_.PC_write_sectors(b.fsInfoSector, 1, s);
}

}  // namespace tk6200
