#include "card/operations/CardRootFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "card/fat/DosTime.h"
#include "card/fat/LittleEndian.h"
#include "card/fat/Mountability.h"
#include "card/fat/SlotRecord.h"
#include "card/operations/InputFile.h"

namespace tk6200 {
namespace {

constexpr size_t kWriteChunk = 1 << 20;

int Status(const fat::DeviceSectors& io) {
  return io.LastError() != 0 ? io.LastError() : EIO;
}

// The file's bytes into its clusters, runs of adjacent clusters in large writes.
int WriteFileData(fat::DeviceSectors& io, const fat::BootSector& boot, const InputFile& file,
                  const std::vector<uint32_t>& clusters) {
  const size_t clusterBytes = boot.ClusterBytes();
  const size_t perChunk = std::max<size_t>(1, kWriteChunk / clusterBytes);
  std::vector<uint8_t> buffer(std::min(perChunk, std::max<size_t>(clusters.size(), 1)) *
                              clusterBytes);
  uint64_t fileOffset = 0;
  for (size_t i = 0; i < clusters.size();) {
    size_t run = 1;
    while (i + run < clusters.size() && run < perChunk && clusters[i + run] == clusters[i] + run)
      ++run;
    size_t wanted = run * clusterBytes;
    size_t fromFile = static_cast<size_t>(std::min<uint64_t>(wanted, file.Size() - fileOffset));
    // Only the tail past the file's end is cleared; the rest is read over.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(fromFile),
              buffer.begin() + static_cast<std::ptrdiff_t>(wanted), 0);
    if (int rc = file.Read(fileOffset, buffer.data(), fromFile); rc != 0) return rc;
    if (io.WriteSectors(boot.ClusterFirstSector(clusters[i]),
                        static_cast<uint32_t>(run * boot.sectorsPerCluster), buffer.data()) != 0)
      return Status(io);
    fileOffset += fromFile;
    i += run;
  }
  return 0;
}

std::array<uint8_t, 32> ShortEntry(const fat::StoredName& name, const InputFile& file,
                                   uint32_t firstCluster) {
  std::array<uint8_t, 32> e{};
  std::memcpy(e.data(), name.shortField.data(), 11);
  if (e[0] == fat::kSlotDeleted) e[0] = fat::kSlotEscapedE5;
  e[11] = fat::kAttrArchive;
  e[12] = name.caseFlags;
  fat::DosDateTime stamp = fat::ToDosDateTime(file.Modified());
  e[13] = stamp.tenths;
  fat::PutLe16(&e[14], stamp.time);
  fat::PutLe16(&e[16], stamp.date);
  fat::PutLe16(&e[18], stamp.date);
  fat::PutLe16(&e[22], stamp.time);
  fat::PutLe16(&e[24], stamp.date);
  fat::SetSlotFirstCluster(e.data(), firstCluster);
  fat::PutLe32(&e[28], file.Size());
  return e;
}

}  // namespace

CardRootFolder::~CardRootFolder() {
  volume_.Unmount();
  if (!device_) return;
  if (locked_) device_->Unlock();
  device_->Close();
}

int CardRootFolder::Open(const std::string& root, bool readWrite, const DeviceOpener& opener) {
  // Raw writes under a mounted file system would be lost or do damage.
  if (readWrite) {
    if (int rc = UnmountIfMounted(root); rc != 0) return rc;
  }
  OpenResult opened = opener(root, readWrite);
  if (!opened.device) return opened.error != 0 ? opened.error : ENODEV;
  device_ = std::move(opened.device);
  if (readWrite) {
    if (device_->Lock() != 0) return EBUSY;
    locked_ = true;
  }
  io_ = std::make_unique<fat::DeviceSectors>(*device_);
  if (device_->Size() < fat::kSectorBytes) return EINVAL;
  switch (volume_.Mount(*io_, device_->Size())) {
    case fat::MountedVolume::Status::kMounted:
      return 0;
    case fat::MountedVolume::Status::kNotFat32:
      return EINVAL;
    case fat::MountedVolume::Status::kReadFailed:
      return Status(*io_);
    case fat::MountedVolume::Status::kRootDamaged:
      break;
  }
  return EIO;
}

bool CardRootFolder::Has(const std::string& cardName) const {
  fat::Utf16 name = fat::NameToUtf16(cardName);
  return volume_.IsMounted() && fat::IsValidLongName(name) &&
         volume_.Root()->Find(name).has_value();
}

int CardRootFolder::Copy(const std::string& hostPath, const std::string& cardName) {
  fat::Utf16 name = fat::NameToUtf16(cardName);
  if (!fat::IsValidLongName(name)) return EINVAL;
  if (!volume_.IsMounted()) return EINVAL;
  InputFile file;
  if (int rc = file.Open(hostPath); rc != 0) return rc;
  fat::Directory& dir = *volume_.Root();
  fat::AllocationTable& table = *volume_.Table();

  std::optional<fat::DirEntry> old = dir.Find(name);
  std::vector<uint32_t> oldChain;
  if (old) {
    if (old->IsDirectory()) return EISDIR;
    if ((old->attributes & fat::kAttrReadOnly) != 0) return EACCES;
    if (old->firstCluster != 0) {
      fat::ChainWalk walk = table.Chain(old->firstCluster);
      if (!walk.Ok()) return EIO;
      // A chain shared with the root directory would free the root's own clusters.
      for (uint32_t c : walk.clusters) {
        if (std::find(dir.Clusters().begin(), dir.Clusters().end(), c) != dir.Clusters().end())
          return EIO;
      }
      oldChain = std::move(walk.clusters);
    }
  }
  std::optional<size_t> exceptSlot;
  if (old) exceptSlot = old->shortSlot;
  auto stored = fat::MakeStoredName(
      name, [&](const fat::ShortField& field) { return dir.ShortNameTaken(field, exceptSlot); });
  if (!stored) return ENOSPC;  // every numeric tail in use
  std::vector<std::array<uint8_t, 32>> entries;
  if (stored->needsLongName)
    entries = fat::LongNameEntries(name, fat::ShortNameChecksum(stored->shortField));

  // Everything is decided in memory first, so that a card too full is left untouched.
  const size_t slotsNeeded = entries.size() + 1;
  const size_t slotsPerCluster = dir.SlotsPerCluster();
  const size_t endBefore = dir.EndIndex();
  const size_t slotsBefore = dir.SlotCount();
  if (old) {
    for (size_t s = old->firstSlot; s <= old->shortSlot; ++s) dir.DeleteSlot(s);
  }
  std::optional<size_t> start;
  if (old && old->shortSlot - old->firstSlot + 1 >= slotsNeeded) start = old->firstSlot;
  if (!start) start = dir.FindFreeRun(slotsNeeded);
  size_t growClusters = 0;
  if (!start) {
    size_t missing = slotsNeeded - (dir.SlotCount() - dir.TrailingFreeStart());
    growClusters = (missing + slotsPerCluster - 1) / slotsPerCluster;
    if (dir.SlotCount() + growClusters * slotsPerCluster > fat::kMaxDirectorySlots) return ENOSPC;
  }
  const uint64_t clusterBytes = volume_.Boot().ClusterBytes();
  const auto dataClusters = static_cast<uint32_t>((file.Size() + clusterBytes - 1) / clusterBytes);
  // The old chain is freed only after the new entry is on the card: it is no room here.
  if (uint64_t{growClusters} + dataClusters > table.FreeCount()) return ENOSPC;
  if (table.Failed()) return EIO;

  std::vector<uint32_t> grown;
  if (growClusters > 0) {
    grown = table.AllocateChain(static_cast<uint32_t>(growClusters));
    if (grown.empty()) return ENOSPC;
    table.Set(dir.Clusters().back(), grown.front());
    start = dir.TrailingFreeStart();
    dir.AppendClusters(grown);
  }
  std::vector<uint32_t> data = table.AllocateChain(dataClusters);
  if (data.size() != dataClusters) return ENOSPC;
  entries.push_back(ShortEntry(*stored, file, data.empty() ? 0 : data.front()));
  for (size_t k = 0; k < entries.size(); ++k) dir.SetSlot(*start + k, entries[k].data());
  // Written over the end marker: the slot after the entry must end the directory.
  size_t after = *start + entries.size();
  if (after > endBefore && after < dir.SlotCount() && dir.Slot(after)[0] != fat::kSlotEnd) {
    std::array<uint8_t, 32> end{};
    dir.SetSlot(after, end.data());
  }

  // The order of the writes: the data and any new directory cluster (nothing names them
  // yet), the FAT that allocates them, the directory entry, then the old chain freed.
  fat::DeviceSectors& io = *io_;
  if (table.MarkFsInfoUnknown() != 0) return Status(io);
  if (int rc = WriteFileData(io, volume_.Boot(), file, data); rc != 0) return rc;
  if (dir.WriteChanges(slotsBefore, dir.SlotCount()) != 0) return Status(io);
  if (table.WriteChanges() != 0) return Status(io);
  // The old entry goes first, so that the card never names the file twice.
  if (old && dir.WriteChanges(old->firstSlot, old->shortSlot + 1) != 0) return Status(io);
  if (dir.WriteChanges() != 0) return Status(io);
  for (uint32_t c : oldChain) table.Set(c, fat::kFreeCluster);
  if (table.WriteChanges() != 0) return Status(io);
  if (table.WriteFsInfo() != 0) return Status(io);
  if (device_->Flush() != 0) return EIO;
  return 0;
}

int CopyFileToCardRoot(const std::string& root, const std::string& hostPath,
                       const std::string& cardName, const DeviceOpener& opener) {
  if (!fat::IsValidLongName(fat::NameToUtf16(cardName))) return EINVAL;
  // The input is checked before the card is touched.
  if (int rc = CheckInputFile(hostPath); rc != 0) return rc;
  CardRootFolder folder;
  if (int rc = folder.Open(root, true, opener); rc != 0) return rc;
  return folder.Copy(hostPath, cardName);
}

bool CardRootHasFile(const std::string& root, const std::string& cardName) {
  CardRootFolder folder;
  return folder.Open(root, false) == 0 && folder.Has(cardName);
}

}  // namespace tk6200
