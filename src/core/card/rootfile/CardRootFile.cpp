/*
 * Copies one host file into the root directory of a FAT32 card by working on the raw device, and
 * looks names up there. A copy passes through fixed stages: check the name and the host file,
 * unmount, open and lock the device, load the allocation table and the directory into memory, plan
 * the change there, then write. Data clusters are written first, then the table, then the
 * directory, and the device is flushed last. The volume and directory objects refer to the opened
 * device, so it must outlive them.
 */
#include "card/rootfile/CardRootFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "card/LittleEndian.h"
#include "card/format/DosTime.h"
#include "card/rootfile/DirNames.h"
#include "card/rootfile/Fat32Volume.h"
#include "card/rootfile/RootDirectory.h"
#include "platform/BlockDevice.h"

namespace tk6200 {
namespace {

using namespace rootfile;
using tk6200::PutLe16;
using tk6200::PutLe32;

constexpr size_t kWriteChunk = 1 << 20;

// The source file, opened once and checked through its descriptor, so that the checks and the
// later reads concern the same file. The size is fixed in Open: bytes added afterwards are not
// copied.
class HostFile {
 public:
  ~HostFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return errno;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // FAT sizes are 32-bit.
    if (static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFull) return EFBIG;
    size_ = static_cast<uint32_t>(st.st_size);
    modified_ = st.st_mtime;
    return 0;
  }
  // Reads exactly length bytes at offset; EIO when the file became shorter.
  int Read(uint64_t offset, uint8_t* buffer, size_t length) const {
    size_t done = 0;
    while (done < length) {
      ssize_t n = ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;
      done += static_cast<size_t>(n);
    }
    return 0;
  }
  uint32_t Size() const { return size_; }
  std::time_t Modified() const { return modified_; }

 private:
  int fd_ = -1;
  uint32_t size_ = 0;
  std::time_t modified_ = 0;
};

// The file's bytes into its clusters, runs of adjacent clusters in large writes.
int WriteFileData(Fat32Volume& volume, const HostFile& file,
                  const std::vector<uint32_t>& clusters) {
  const size_t clusterBytes = volume.ClusterBytes();
  // With 32 KiB clusters this gives 32 clusters to a write; a cluster larger than the chunk still
  // goes out one at a time.
  const size_t perChunk = std::max<size_t>(1, kWriteChunk / clusterBytes);
  std::vector<uint8_t> buffer(perChunk * clusterBytes);
  uint64_t fileOffset = 0;
  for (size_t i = 0; i < clusters.size();) {
    size_t run = 1;
    while (i + run < clusters.size() && run < perChunk && clusters[i + run] == clusters[i] + run)
      ++run;
    size_t wanted = run * clusterBytes;
    // Only the last run can need fewer bytes than its clusters hold. A file of 10000 bytes in
    // three adjacent 4096-byte clusters reads 10000 bytes and fills the other 2288 with zeros, not
    // with bytes left in the buffer.
    size_t fromFile = static_cast<size_t>(std::min<uint64_t>(wanted, file.Size() - fileOffset));
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(fromFile),
              buffer.begin() + static_cast<std::ptrdiff_t>(wanted), 0);
    if (int rc = file.Read(fileOffset, buffer.data(), fromFile); rc != 0) return rc;
    if (int rc = volume.WriteClusters(clusters[i], static_cast<uint32_t>(run), buffer.data());
        rc != 0) {
      return rc;
    }
    fileOffset += fromFile;
    i += run;
  }
  return 0;
}

// Builds the 8.3 entry that closes an entry set. The first cluster is split, its high half at byte
// 20 and its low half at byte 26; it is 0 for an empty file, which owns no cluster.
std::array<uint8_t, 32> ShortEntry(const StoredName& name, const HostFile& file,
                                   uint32_t firstCluster) {
  std::array<uint8_t, 32> e{};
  std::memcpy(e.data(), name.shortField.data(), 11);
  // A first byte of 0xE5 means "deleted"; such a name is stored with 0x05.
  if (e[0] == 0xE5) e[0] = 0x05;
  e[11] = 0x20;  // archive
  e[12] = name.caseFlags;
  fatfmt::DosDateTime stamp = fatfmt::ToDosDateTime(file.Modified());
  e[13] = stamp.tenths;
  PutLe16(&e[14], stamp.time);
  PutLe16(&e[16], stamp.date);
  PutLe16(&e[18], stamp.date);
  PutLe16(&e[20], static_cast<uint16_t>(firstCluster >> 16));
  PutLe16(&e[22], stamp.time);
  PutLe16(&e[24], stamp.date);
  PutLe16(&e[26], firstCluster & 0xFFFF);
  PutLe32(&e[28], file.Size());
  return e;
}

// The card's device, opened and locked for one operation.
struct OpenCard {
  std::unique_ptr<BlockDevice> device;
  int error = 0;
  bool locked = false;

  ~OpenCard() {
    if (!device) return;
    if (locked) device->Unlock();
    device->Close();
  }
};

// Fills card in place, as OpenCard can be neither copied nor moved. An error is set whenever the
// device is not both open and locked, so callers need to test only that field.
void OpenAndLock(const std::string& root, bool readWrite, OpenCard& card) {
  OpenResult opened = OpenCardDevice(root, readWrite);
  if (!opened.device) {
    card.error = opened.error != 0 ? opened.error : ENODEV;
    return;
  }
  card.device = std::move(opened.device);
  if (card.device->Lock() != 0) {
    card.error = EBUSY;
    return;
  }
  card.locked = true;
}

int CopyInto(Fat32Volume& volume, RootDirectory& dir, const HostFile& file, const Utf16& name) {
  std::optional<DirRecord> old = dir.Find(name);
  std::vector<uint32_t> oldChain;
  if (old) {
    if (old->IsDirectory()) return EISDIR;
    if ((old->attributes & 0x01) != 0) return EACCES;
    if (old->firstCluster != 0 && !volume.Chain(old->firstCluster, oldChain)) return EIO;
  }
  std::optional<size_t> exceptSlot;
  // The entry being replaced does not count as a clash, so the new file may take over its short
  // name.
  if (old) exceptSlot = old->shortSlot;
  auto stored = MakeStoredName(
      name, [&](const ShortField& field) { return dir.ShortNameTaken(field, exceptSlot); });
  if (!stored) return ENOSPC;  // every numeric tail in use
  std::vector<std::array<uint8_t, 32>> entries;
  if (stored->needsLongName) entries = LongNameEntries(name, ShortNameChecksum(stored->shortField));

  // Everything is decided in memory first, so that a card too full is left untouched.
  const size_t slotsNeeded = entries.size() + 1;
  const size_t slotsPerCluster = volume.ClusterBytes() / RootDirectory::kSlotBytes;
  const size_t endBefore = dir.EndIndex();
  // These deletions are still in memory only; they let the search below reuse the old slots
  // together with free neighbours.
  if (old) {
    for (size_t s = old->firstSlot; s <= old->shortSlot; ++s) dir.DeleteSlot(s);
  }
  std::optional<size_t> start;
  if (old && old->shortSlot - old->firstSlot + 1 >= slotsNeeded) start = old->firstSlot;
  if (!start) start = dir.FindFreeRun(slotsNeeded);
  size_t growClusters = 0;
  if (!start) {
    // Needing 3 slots with 1 free at the end leaves 2 missing; at 128 slots to a 4096-byte cluster
    // that rounds up to one more cluster.
    size_t missing = slotsNeeded - (dir.SlotCount() - dir.TrailingFreeStart());
    growClusters = (missing + slotsPerCluster - 1) / slotsPerCluster;
    if (dir.SlotCount() + growClusters * slotsPerCluster > RootDirectory::kMaxSlots) return ENOSPC;
  }
  const uint64_t clusterBytes = volume.ClusterBytes();
  const auto dataClusters = static_cast<uint32_t>((file.Size() + clusterBytes - 1) / clusterBytes);
  // The old file's clusters count as available because they are freed before any are taken. This
  // is the last test for space.
  if (uint64_t{growClusters} + dataClusters > uint64_t{volume.CountFree()} + oldChain.size())
    return ENOSPC;

  volume.Free(oldChain);
  if (growClusters > 0) {
    // New directory clusters are linked at once, or the LowestFree call for the data would return
    // the same ones again.
    std::vector<uint32_t> grown = volume.LowestFree(static_cast<uint32_t>(growClusters));
    volume.SetEntry(dir.Clusters().back(), grown.front());
    volume.Link(grown);
    start = dir.TrailingFreeStart();
    dir.AppendClusters(grown);
  }
  std::vector<uint32_t> data = volume.LowestFree(dataClusters);
  volume.Link(data);

  entries.push_back(ShortEntry(*stored, file, data.empty() ? 0 : data.front()));
  for (size_t k = 0; k < entries.size(); ++k) dir.SetSlot(*start + k, entries[k].data());
  // Written over the end marker: the slot after the entry must end the directory.
  size_t after = *start + entries.size();
  if (after > endBefore && after < dir.SlotCount() && dir.Slot(after)[0] != 0x00) {
    std::array<uint8_t, 32> end{};
    dir.SetSlot(after, end.data());
  }

  if (int rc = WriteFileData(volume, file, data); rc != 0) return rc;
  if (int rc = volume.Commit(); rc != 0) return rc;
  return dir.WriteBack();
}

}  // namespace

int CopyFileToCardRoot(const std::string& root, const std::string& hostPath,
                       const std::string& cardName) {
  Utf16 name = NameToUtf16(cardName);
  if (!IsValidLongName(name)) return EINVAL;
  HostFile file;
  if (int rc = file.Open(hostPath); rc != 0) return rc;
  // Raw writes under a mounted file system would be lost or do damage.
  if (int rc = UnmountIfMounted(root); rc != 0) return rc;
  OpenCard card;
  OpenAndLock(root, true, card);
  if (card.error != 0) return card.error;
  Fat32Volume volume(*card.device);
  if (int rc = volume.Mount(); rc != 0) return rc;
  RootDirectory dir(volume);
  if (int rc = dir.Load(); rc != 0) return rc;
  if (int rc = CopyInto(volume, dir, file, name); rc != 0) return rc;
  if (card.device->Flush() != 0) return EIO;
  return 0;
}

// Looks without locking or unmounting, on a device opened read-only. The directory is loaded only
// if Mount succeeded, since Load follows the chain in the loaded table; a failure at either step
// reads as not found.
bool CardRootHasFile(const std::string& root, const std::string& cardName) {
  Utf16 name = NameToUtf16(cardName);
  if (!IsValidLongName(name)) return false;
  OpenResult opened = OpenCardDevice(root, false);
  if (!opened.device) return false;
  Fat32Volume volume(*opened.device);
  RootDirectory dir(volume);
  bool found = volume.Mount() == 0 && dir.Load() == 0 && dir.Find(name).has_value();
  opened.device->Close();
  return found;
}

}  // namespace tk6200
