/*
 * Checks a whole FAT32 volume without changing it and returns what it finds as a list. The folder
 * walk comes first and marks each cluster that an entry reaches. The later steps rest on it: used
 * clusters without a mark are lost, and the FAT copies are compared at the marked ones. The free
 * count worked out during the lost-cluster step is then held against the FSInfo sector. A fault
 * found in one step does not stop the next, but an unreadable or unmountable boot sector ends the
 * check before it starts.
 */
#include "card/fat/VolumeCheck.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Directory.h"
#include "card/fat/Mountability.h"

namespace tk6200::fat {
namespace {

const char* FaultText(ChainFault fault) {
  switch (fault) {
    case ChainFault::kLoops:
      return "loops";
    case ChainFault::kLeavesDataArea:
      return "leaves the data area";
    case ChainFault::kRunsIntoFree:
      return "runs into a free cluster";
    case ChainFault::kReadFailed:
      return "cannot be read";
    case ChainFault::kNone:
      break;
  }
  return "is fine";
}

// What makes an 8.3 name one that FAT readers refuse or rename (fsck.fat among them);
// nullptr for a fair one. Bytes beyond ASCII are code-page characters, not faults.
const char* ShortNameFault(const ShortField& name) {
  for (size_t i = 0; i < kShortNameBytes; ++i) {
    const uint8_t c = name[i];
    // 0x05 is accepted as the first byte alone, where it stands for 0xE5.
    if ((c < 0x20 && !(i == 0 && c == kSlotEscapedE5)) || c == 0x7F)
      return "control character in the name";
    if (c != 0 && std::strchr("*?<>|\"\\/:", c) != nullptr)
      return "forbidden character in the name";
  }
  if (name[0] == ' ') return "name starts with a blank";
  return nullptr;
}

class Checker {
 public:
  Checker(SectorIo& io, const BootSector& boot)
      : io_(io), boot_(boot), table_(io, boot), owner_(table_.ClusterLimit(), 0) {}

  std::vector<Finding> Run(std::optional<uint32_t>* freeClusters) {
    // The order matters: owner_ must be complete before lost clusters are counted, and free_ must
    // be set before the FSInfo comparison. A Checker serves one run, since the marks stay set and
    // a second walk would report the root itself as shared.
    WalkFolders();
    CheckLostClusters();
    CheckCopies();
    CheckFreeCount();
    // After a failed FAT read the count would be unreliable, so the caller's value is left as it
    // was.
    if (freeClusters != nullptr && !table_.Failed()) *freeClusters = free_;
    return std::move(findings_);
  }

 private:
  void Add(FindingKind kind, std::string text) { findings_.push_back({kind, std::move(text)}); }

  // Claims the clusters of a chain for one entry; false when it cannot be followed.
  bool Claim(uint32_t first, const std::string& name, std::vector<uint32_t>* clusters) {
    ChainWalk walk = table_.Chain(first);
    for (uint32_t c : walk.clusters) {
      // The first entry to reach a cluster keeps it, and the finding names the later one. Clusters
      // claimed before the shared one stay marked, so they are not reported as lost as well.
      if (owner_[c] != 0) {
        Add(FindingKind::kCrossLink, name + ": cluster " + std::to_string(c) + " is shared");
        return false;
      }
      owner_[c] = 1;
      owned_.push_back(c);
    }
    // Tested after the loop so that the clusters in front of the fault are already claimed and do
    // not show up as lost too.
    if (!walk.Ok()) {
      Add(walk.fault == ChainFault::kReadFailed ? FindingKind::kReadError
                                                : FindingKind::kBrokenChain,
          name + ": chain " + FaultText(walk.fault));
      return false;
    }
    if (clusters != nullptr) *clusters = std::move(walk.clusters);
    return true;
  }

  void WalkFolders() {
    struct Pending {
      uint32_t cluster;
      std::string path;
    };
    // An explicit stack instead of recursion, so deeply nested folders do not use up the call
    // stack.
    std::vector<Pending> stack{{boot_.rootCluster, "/"}};
    bool root = true;
    while (!stack.empty()) {
      Pending folder = stack.back();
      stack.pop_back();
      // Claiming before loading also ends the walk on circular trees: a subfolder that points back
      // to an ancestor meets a claimed cluster and is not entered again.
      if (!Claim(folder.cluster, folder.path, nullptr)) {
        root = false;
        continue;
      }
      Directory dir(io_, boot_, table_);
      if (dir.Load(folder.cluster) != DirLoad::kOk) {
        Add(FindingKind::kReadError, folder.path + ": folder cannot be read");
        root = false;
        continue;
      }
      DirListing listing = dir.List();
      if (!listing.orphanPieces.empty())
        Add(FindingKind::kOrphanLongName, folder.path + ": " +
                                              std::to_string(listing.orphanPieces.size()) +
                                              " long-name pieces without their entry");
      // Compares the raw 11-byte fields within one folder. Labels are skipped before the insert,
      // so a label may equal a file's name.
      std::set<ShortField> names;
      for (const DirEntry& entry : listing.entries) {
        std::string name = folder.path + entry.ShortName();
        // Dot entries point at this folder and its parent, whose clusters are already claimed, so
        // following them would report false cross links.
        if (entry.IsDot()) continue;
        if (entry.IsLabel()) {
          if (!root) Add(FindingKind::kBadEntry, name + ": volume label inside a folder");
          continue;
        }
        if (const char* fault = ShortNameFault(entry.shortField))
          Add(FindingKind::kBadEntry, name + ": " + fault);
        if (!names.insert(entry.shortField).second)
          Add(FindingKind::kBadEntry, name + ": the folder holds the name twice");
        if (entry.IsDirectory()) {
          if (entry.firstCluster == 0)
            Add(FindingKind::kBadEntry, name + ": folder without a cluster");
          else
            stack.push_back({entry.firstCluster, name + "/"});
          continue;
        }
        if (entry.firstCluster == 0) {
          if (entry.size != 0) Add(FindingKind::kBadEntry, name + ": size without clusters");
          continue;
        }
        std::vector<uint32_t> clusters;
        if (!Claim(entry.firstCluster, name, &clusters)) continue;
        // Rounds up to whole clusters: 5000 bytes in 4096-byte clusters give 9095 / 4096 = 2. The
        // sum is made in 64 bits because a size near 4 GiB would wrap in 32.
        uint64_t needed = (uint64_t{entry.size} + boot_.ClusterBytes() - 1) / boot_.ClusterBytes();
        if (needed != clusters.size())
          Add(FindingKind::kBadEntry, name + ": size does not match its chain");
      }
      root = false;
    }
  }

  void CheckLostClusters() {
    uint32_t lost = 0;
    // Files below a folder that could not be followed were never claimed, so their clusters count
    // as lost here. Clusters marked bad belong to no entry and are left out.
    const uint32_t used = table_.ForEachUsed([&](uint32_t c, uint32_t value) {
      if (value != kBadCluster && owner_[c] == 0) ++lost;
    });
    // Data clusters are numbered from 2, so a limit of 1002 means 1000 clusters, and 300 used ones
    // leave 700 free.
    free_ = table_.ClusterLimit() - 2 - used;
    if (table_.Failed()) Add(FindingKind::kReadError, "the FAT cannot be read");
    if (lost != 0) Add(FindingKind::kLostClusters, std::to_string(lost) + " lost clusters");
  }

  void CheckCopies() {
    // With mirroring off only one FAT is kept current, so a difference between the copies is no
    // fault.
    if (!boot_.FatMirrored()) return;
    std::sort(owned_.begin(), owned_.end());  // the lowest cluster that differs is named
    for (uint32_t copy = 1; copy < boot_.numFats; ++copy) {
      AllocationTable other(io_, boot_, copy);
      // Only claimed clusters are compared, so copies that differ just in free or lost entries
      // raise no finding.
      for (uint32_t c : owned_) {
        if (other.Entry(c) != table_.Entry(c)) {
          Add(FindingKind::kFatCopiesDiffer,
              "FAT copy " + std::to_string(copy) + " differs at cluster " + std::to_string(c));
          break;
        }
      }
    }
  }

  void CheckFreeCount() {
    // Sector 0 or a position outside the reserved area is taken as having no FSInfo sector, which
    // is not reported.
    if (boot_.fsInfoSector == 0 || boot_.fsInfoSector >= boot_.reservedSectors) return;
    Sector sector{};
    if (io_.ReadSectors(boot_.fsInfoSector, 1, sector.data()) != 0) {
      Add(FindingKind::kReadError, "the FSInfo sector cannot be read");
      return;
    }
    FsInfo info = DecodeFsInfo(sector.data());
    if (!info.signaturesValid) {
      // Readers then ignore the counts, and fsck.fat calls the sector damaged.
      Add(FindingKind::kFreeCountWrong, "the FSInfo sector has no valid signatures");
      return;
    }
    // An unknown count is a legal value and no mismatch.
    if (info.signaturesValid && info.freeCount != kUnknownCount && info.freeCount != free_)
      Add(FindingKind::kFreeCountWrong, "FSInfo free count " + std::to_string(info.freeCount) +
                                            ", really " + std::to_string(free_));
  }

  SectorIo& io_;
  const BootSector& boot_;
  // Must stay declared before owner_, whose size the constructor takes from this table.
  AllocationTable table_;
  // Indexed directly by cluster number; 1 once an entry has claimed the cluster.
  std::vector<uint8_t> owner_;
  std::vector<uint32_t> owned_;  // the same clusters, in the order they were claimed
  uint32_t free_ = 0;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckVolume(SectorIo& io, std::optional<uint32_t>* freeClusters,
                                 uint64_t deviceBytes) {
  Sector sector{};
  if (io.ReadSectors(0, 1, sector.data()) != 0)
    return {{FindingKind::kReadError, "sector 0 cannot be read"}};
  BootSector boot = DecodeBootSector(sector.data());
  // Comes before Checker is built, which sizes its marks and divides by the cluster size from
  // these fields. Both early returns leave freeClusters untouched.
  if (std::string fault = CheckMountable(io, boot, deviceBytes); !fault.empty())
    return {{FindingKind::kBootSector, "not a FAT32 volume with 512-byte sectors: " + fault}};
  return Checker(io, boot).Run(freeClusters);
}

std::vector<Finding> FindingsOtherThan(const std::vector<Finding>& findings, FindingKind allowed) {
  std::vector<Finding> rest;
  // Keeps the remaining findings in their order and leaves the caller's list unchanged.
  std::copy_if(findings.begin(), findings.end(), std::back_inserter(rest),
               [allowed](const Finding& f) { return f.kind != allowed; });
  return rest;
}

}  // namespace tk6200::fat
