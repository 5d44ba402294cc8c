/*
 * Gives access to a FAT32 volume on a raw device through a copy of its allocation table in memory.
 * Mount must succeed first, since it fills the parameter block and the table that the other calls
 * index. Lookups and changes to chains then touch memory alone and flag the table sectors
 * concerned, while cluster contents go straight to the device. Commit writes the flagged sectors
 * out; changes not committed are lost with the object.
 */
#include "card/rootfile/Fat32Volume.h"

#include <cerrno>

#include "card/LittleEndian.h"

namespace tk6200::rootfile {

using tk6200::GetLe32;
using tk6200::PutLe32;

int Fat32Volume::ReadAt(uint64_t offset, void* buffer, size_t length) {
  if (int rc = device_.Seek(static_cast<int64_t>(offset)); rc != 0) return rc;
  size_t done = 0;
  return device_.Read(buffer, length, &done);
}

int Fat32Volume::WriteBytes(uint64_t offset, const uint8_t* buffer, size_t length) {
  if (int rc = device_.Seek(static_cast<int64_t>(offset)); rc != 0) return rc;
  size_t done = 0;
  return device_.Write(buffer, length, &done);
}

int Fat32Volume::Mount() {
  std::vector<uint8_t> boot(4096);
  size_t length = device_.Size() < boot.size() ? static_cast<size_t>(device_.Size()) : boot.size();
  if (length < 512) return EINVAL;
  if (int rc = ReadAt(0, boot.data(), length); rc != 0) return rc;
  auto bpb = fatfmt::ParseFatBpb(boot.data(), length);
  if (!bpb || !bpb->IsFat32()) return EINVAL;
  bpb_ = *bpb;
  const uint64_t fatBytes = uint64_t{bpb_.fatSectors} * bpb_.bytesPerSector;
  // The table must have a 4-byte entry for each cluster number, or loading it would run into
  // whatever follows it: 1000 sectors of 512 bytes hold 128000 entries.
  if (fatBytes / 4 < ClusterLimit() || !IsDataCluster(bpb_.rootCluster)) return EINVAL;
  if (uint64_t{bpb_.totalSectors} * bpb_.bytesPerSector > device_.Size()) return EINVAL;
  // Mirroring off: only the active copy is in use.
  uint32_t active = (bpb_.extFlags & 0x80) != 0 ? (bpb_.extFlags & 0x0F) : 0;
  if (active >= bpb_.fatCount) return EINVAL;
  // Only the entries of real clusters are kept; the rest of the last sector stays as it is.
  fat_.resize(static_cast<size_t>(uint64_t{ClusterLimit()} * 4));
  uint64_t fatStart =
      (uint64_t{bpb_.reservedSectors} + uint64_t{active} * bpb_.fatSectors) * bpb_.bytesPerSector;
  if (int rc = ReadAt(fatStart, fat_.data(), fat_.size()); rc != 0) return rc;
  dirtySectors_.assign((fat_.size() + bpb_.bytesPerSector - 1) / bpb_.bytesPerSector, false);
  return 0;
}

// Without the mask a free or final entry could be missed when its reserved top bits are set. The
// cluster number is not checked here and must be below ClusterLimit.
uint32_t Fat32Volume::Entry(uint32_t cluster) const {
  return GetLe32(&fat_[size_t{cluster} * 4]) & 0x0FFFFFFF;
}

void Fat32Volume::SetEntry(uint32_t cluster, uint32_t value) {
  uint8_t* at = &fat_[size_t{cluster} * 4];
  // The top four bits are reserved and kept as they are.
  PutLe32(at, (GetLe32(at) & 0xF0000000) | (value & 0x0FFFFFFF));
  // Cluster 200 lies at byte 800, which with 512-byte sectors flags sector 1.
  dirtySectors_[size_t{cluster} * 4 / bpb_.bytesPerSector] = true;
}

bool Fat32Volume::Chain(uint32_t first, std::vector<uint32_t>& clusters) const {
  clusters.clear();
  uint32_t cluster = first;
  while (true) {
    // A chain without repeats cannot be longer than the number of clusters, so going past that
    // length means a loop. Entries 0 and 1 also end here, as they are not data clusters.
    if (!IsDataCluster(cluster) || clusters.size() >= bpb_.ClusterCount()) return false;
    clusters.push_back(cluster);
    uint32_t next = Entry(cluster);
    if (next >= 0x0FFFFFF8) return true;
    cluster = next;
  }
}

void Fat32Volume::Free(const std::vector<uint32_t>& clusters) {
  for (uint32_t cluster : clusters) SetEntry(cluster, 0);
}

// Only looks and reserves nothing: a second call returns the same clusters unless Link or SetEntry
// has marked them in between.
std::vector<uint32_t> Fat32Volume::LowestFree(uint32_t count) const {
  std::vector<uint32_t> found;
  for (uint32_t cluster = 2; cluster < ClusterLimit() && found.size() < count; ++cluster) {
    if (Entry(cluster) == 0) found.push_back(cluster);
  }
  return found;
}

void Fat32Volume::Link(const std::vector<uint32_t>& clusters) {
  // The list {5, 6, 9} becomes 5 to 6, 6 to 9 and 9 to the end mark; an empty list changes
  // nothing.
  for (size_t i = 0; i < clusters.size(); ++i)
    SetEntry(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : kFatEndOfChain);
}

uint32_t Fat32Volume::CountFree() const {
  uint32_t free = 0;
  for (uint32_t cluster = 2; cluster < ClusterLimit(); ++cluster) free += Entry(cluster) == 0;
  return free;
}

int Fat32Volume::ReadClusters(uint32_t first, uint32_t count, uint8_t* buffer) {
  return ReadAt(ClusterOffset(first), buffer, size_t{count} * ClusterBytes());
}

int Fat32Volume::WriteClusters(uint32_t first, uint32_t count, const uint8_t* buffer) {
  return WriteBytes(ClusterOffset(first), buffer, size_t{count} * ClusterBytes());
}

int Fat32Volume::Commit() {
  const uint32_t bps = bpb_.bytesPerSector;
  bool mirrored = (bpb_.extFlags & 0x80) == 0;
  std::vector<uint8_t> sector(bps);
  for (uint32_t copy = 0; copy < bpb_.fatCount; ++copy) {
    if (!mirrored && copy != (bpb_.extFlags & 0x0F)) continue;
    uint64_t fatStart = (uint64_t{bpb_.reservedSectors} + uint64_t{copy} * bpb_.fatSectors) * bps;
    for (size_t s = 0; s < dirtySectors_.size(); ++s) {
      if (!dirtySectors_[s]) continue;
      // Consecutive changed sectors go out in one write.
      size_t end = s;
      while (end < dirtySectors_.size() && dirtySectors_[end]) ++end;
      size_t from = s * bps;
      size_t to = end * bps;
      // With a 1000-byte table and 512-byte sectors, both changed, to is 1024. Sector 1 is read
      // from this copy and its first 488 bytes are replaced, then sector 0 is written from memory
      // and sector 1 from the buffer.
      if (to > fat_.size()) {
        // The last sector holds entries beyond the last cluster: keep the copy's own.
        if (int rc = ReadAt(fatStart + (end - 1) * bps, sector.data(), bps); rc != 0) return rc;
        std::copy(fat_.begin() + static_cast<std::ptrdiff_t>((end - 1) * bps), fat_.end(),
                  sector.begin());
        if (end - 1 > s) {
          if (int rc = WriteBytes(fatStart + from, &fat_[from], (end - 1 - s) * bps); rc != 0)
            return rc;
        }
        if (int rc = WriteBytes(fatStart + (end - 1) * bps, sector.data(), bps); rc != 0) return rc;
      } else if (int rc = WriteBytes(fatStart + from, &fat_[from], to - from); rc != 0) {
        return rc;
      }
      s = end;
    }
  }
  // Cleared only now because each copy in use needs the same flags; after an error above they stay
  // set.
  std::fill(dirtySectors_.begin(), dirtySectors_.end(), false);

  // FSInfo: the true free count and the lowest free cluster as the place to look next.
  if (bpb_.fsInfoSector == 0 || bpb_.fsInfoSector >= bpb_.reservedSectors) return 0;
  uint64_t fsInfoOffset = uint64_t{bpb_.fsInfoSector} * bps;
  if (int rc = ReadAt(fsInfoOffset, sector.data(), bps); rc != 0) return rc;
  if (GetLe32(&sector[0]) != fatfmt::kFsInfoLeadSignature ||
      GetLe32(&sector[484]) != fatfmt::kFsInfoStructSignature) {
    return 0;
  }
  auto lowest = LowestFree(1);
  PutLe32(&sector[fatfmt::kFsInfoFreeCountOffset], CountFree());
  PutLe32(&sector[fatfmt::kFsInfoNextFreeOffset], lowest.empty() ? kNoFreeCluster : lowest[0]);
  return WriteBytes(fsInfoOffset, sector.data(), bps);
}

}  // namespace tk6200::rootfile
