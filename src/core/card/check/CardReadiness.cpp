#include "card/check/CardReadiness.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/Windows1252.h"
#include "card/check/CapacityCheck.h"
#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Directory.h"
#include "card/fat/MountedVolume.h"
#include "card/fat/SectorIo.h"
#include "platform/CardAccess.h"
#include "platform/CardTargetPolicy.h"
#include "playlist/PlayListFile.h"
#include "profiles/ProfileFiles.h"

namespace tk6200 {
namespace {

constexpr int64_t kFirmwareCardSector = 4096;
// PROFILE.INI holds ten records at most; a play list 4000 bytes. Anything larger is read
// only this far: enough to tell that it is no such file.
constexpr uint32_t kMostFileBytes = 8192;

bool IsShortName(const fat::DirEntry& entry, const char* raw11) {
  for (size_t i = 0; i < fat::kShortNameBytes; ++i) {
    uint8_t c = entry.shortField[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c != static_cast<uint8_t>(raw11[i])) return false;
  }
  return true;
}

bool IsPlayListName(const fat::DirEntry& entry) {
  return std::memcmp(entry.shortField.data() + 8, "LST", 3) == 0 ||
         std::memcmp(entry.shortField.data() + 8, "lst", 3) == 0;
}

std::string TrimmedText(const uint8_t* bytes, size_t length) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return DecodeWindows1252(text);
}

// The first bytes of a file (at most its size and kMostFileBytes); empty on a chain that
// cannot be followed or read (the consistency check names those).
std::vector<uint8_t> ReadFileHead(fat::SectorIo& io, const fat::BootSector& boot,
                                  fat::AllocationTable& table, const fat::DirEntry& entry) {
  std::vector<uint8_t> bytes;
  if (entry.firstCluster == 0) return bytes;
  const uint32_t wanted = std::min(entry.size, kMostFileBytes);
  fat::ChainWalk walk = table.Chain(entry.firstCluster);
  std::vector<uint8_t> cluster(boot.ClusterBytes());
  for (uint32_t c : walk.clusters) {
    if (bytes.size() >= wanted) break;
    if (io.ReadSectors(boot.ClusterFirstSector(c), boot.sectorsPerCluster, cluster.data()) != 0)
      return {};
    size_t take = std::min<size_t>(cluster.size(), wanted - bytes.size());
    bytes.insert(bytes.end(), cluster.begin(), cluster.begin() + static_cast<ptrdiff_t>(take));
  }
  if (bytes.size() < wanted) bytes.clear();
  return bytes;
}

// Firmware written raw at card sector 4096 shows as a sector with content where the file
// system keeps none: in a free cluster or past the data area. Inside a file it is the
// file's data; in the boot sectors or the FAT it would have broken the file system. A
// free cluster may also hold what a deleted file left, so this is a hint, not a verdict.
bool FirmwareAt4096(fat::SectorIo& io, const fat::BootSector& boot, fat::AllocationTable& table,
                    uint64_t volumeSectors) {
  const int64_t sector = kFirmwareCardSector - static_cast<int64_t>(boot.hiddenSectors);
  if (sector < 0 || static_cast<uint64_t>(sector) >= volumeSectors) return false;
  if (static_cast<uint64_t>(sector) < boot.firstDataSector) return false;
  const uint64_t cluster = 2 + (static_cast<uint64_t>(sector) - boot.firstDataSector) /
                                   std::max<uint32_t>(boot.sectorsPerCluster, 1);
  if (cluster < table.ClusterLimit() &&
      table.Entry(static_cast<uint32_t>(cluster)) != fat::kFreeCluster)
    return false;
  fat::Sector bytes{};
  if (io.ReadSectors(static_cast<uint32_t>(sector), 1, bytes.data()) != 0) return false;
  const bool blank = std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }) ||
                     std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
  return !blank && !IsCapacityPattern(bytes.data());
}

// Findings that keep a card from the recorder: all but clusters no entry names and
// long-name pieces without their entry, which no reader follows.
bool Blocks(const fat::Finding& finding) {
  return finding.kind != fat::FindingKind::kLostClusters &&
         finding.kind != fat::FindingKind::kOrphanLongName;
}

void Judge(CardReadiness& card) {
  auto notReady = [&card](std::string reason) {
    card.ready = false;
    card.reason = std::move(reason);
  };
  card.ready = true;
  if (!card.readable)
    return notReady(card.unreadable.empty() ? "the card cannot be read"
                                            : "the card cannot be read: " + card.unreadable);
  if (!card.fat32)
    return notReady("no FAT32 file system with 512-byte sectors (" + card.fat32Fault +
                    "); format the card to use it in the recorder");
  for (const fat::Finding& f : card.findings)
    if (Blocks(f)) return notReady("the file system is damaged (" + f.text + ")");
  const ProfileOnCard& p = card.profile;
  if (!p.present) return notReady("no PROFILE.INI");
  if (!p.firstAfterLabel) return notReady("PROFILE.INI is not the first entry after the label");
  if (p.firstCluster != p.lowestDataCluster)
    return notReady("PROFILE.INI does not start at the lowest data cluster (" +
                    std::to_string(p.firstCluster) + ", not " +
                    std::to_string(p.lowestDataCluster) + ")");
  if (!p.wellFormed) return notReady("PROFILE.INI is no profile collection");
  if (p.names.empty()) return notReady("PROFILE.INI holds no profiles");
  for (const PlayListOnCard& list : card.playLists)
    if (!list.wellFormed) return notReady(list.name + " is no play list");
  // Firmware found is told, not judged: a free cluster may hold what a deleted
  // recording left, and a quick format leaves those.
}

}  // namespace

CardReadiness CheckCardReadiness(BlockDevice& device) {
  CardReadiness card;
  fat::DeviceSectors io(device);
  fat::Sector sector{};
  card.sizeBytes = device.Size();
  if (device.Size() < fat::kSectorBytes || io.ReadSectors(0, 1, sector.data()) != 0) {
    card.unreadable = device.Size() < fat::kSectorBytes
                          ? "it holds less than one sector"
                          : "its first sector cannot be read; the card may be failing";
    Judge(card);
    return card;
  }
  card.readable = true;
  std::optional<uint32_t> counted;  // the check's own pass over the FAT counts the free space
  card.findings = fat::CheckVolume(io, &counted, device.Size());
  fat::MountedVolume volume;
  const fat::MountedVolume::Status status = volume.Mount(io, device.Size());
  card.fat32Fault = volume.Fault();
  if (volume.Table() == nullptr) {
    if (card.fat32Fault.empty())
      card.unreadable = "its first sector cannot be read; the card may be failing";
    Judge(card);
    return card;
  }
  const fat::BootSector& boot = volume.Boot();
  card.fat32 = true;
  card.clusterBytes = boot.ClusterBytes();
  card.label = TrimmedText(reinterpret_cast<const uint8_t*>(boot.rawBootLabel.data()),
                           boot.rawBootLabel.size());

  fat::AllocationTable& table = *volume.Table();
  card.freeClusters = counted ? *counted : table.CountFree();

  card.onlyOurFiles = true;
  if (status == fat::MountedVolume::Status::kMounted) {
    const fat::Directory& root = *volume.Root();
    std::vector<uint32_t> rootChain = root.Clusters();
    uint32_t lowest = 2;
    while (std::find(rootChain.begin(), rootChain.end(), lowest) != rootChain.end()) ++lowest;
    card.profile.lowestDataCluster = lowest;
    bool seenOther = false;  // an entry before PROFILE.INI other than the label
    size_t firstSlot = 0;    // where the recorder looks for PROFILE.INI
    for (const fat::DirEntry& entry : root.List().entries) {
      if (entry.IsLabel()) {
        card.label = TrimmedText(entry.shortField.data(), fat::kShortNameBytes);
        if (!seenOther) firstSlot = entry.shortSlot + 1;
        continue;
      }
      const std::string name = DecodeWindows1252(entry.ShortName());
      if (!entry.IsDirectory() && IsShortName(entry, "PROFILE INI") && !card.profile.present) {
        ProfileOnCard& p = card.profile;
        p.present = true;
        p.firstAfterLabel = !seenOther && entry.firstSlot == firstSlot;
        p.firstCluster = entry.firstCluster;
        p.sizeBytes = entry.size;
        std::vector<uint8_t> bytes = ReadFileHead(io, boot, table, entry);
        std::vector<ProfileRec> records;
        p.wellFormed = bytes.size() == entry.size && IsWellFormedCollection(bytes) &&
                       DecodeProfileCollection(bytes, records);
        for (const ProfileRec& r : records) p.names.push_back(ProfileDisplayName(r));
      } else if (!entry.IsDirectory() && IsPlayListName(entry)) {
        PlayListOnCard list;
        list.name = name;
        list.sizeBytes = entry.size;
        std::vector<uint8_t> bytes = ReadFileHead(io, boot, table, entry);
        std::vector<std::string> names;
        list.wellFormed = bytes.size() == entry.size && DecodePlayList(bytes, names);
        for (const std::string& n : names) list.entries.push_back(PlayListDisplayName(n));
        card.playLists.push_back(std::move(list));
      } else {
        card.otherEntries.push_back(entry.IsDirectory() ? name + "/" : name);
        card.onlyOurFiles = false;
      }
      seenOther = true;
    }
  } else {
    card.onlyOurFiles = false;
  }
  for (const fat::Finding& f : card.findings)
    if (f.kind != fat::FindingKind::kOrphanLongName) card.onlyOurFiles = false;
  card.firmwareFound = FirmwareAt4096(io, boot, table, device.Size() / fat::kSectorBytes);
  Judge(card);
  return card;
}

CardReadiness CheckCardReadiness(const std::string& path, const DeviceOpener& opener) {
  OpenResult opened = (opener ? opener : DeviceOpener(OpenCardDevice))(path, false);
  if (opened.device == nullptr) {
    CardReadiness card;
    // A path that is no card (the system disk, a folder) says so; else why it cannot be
    // opened and what to do.
    if (auto refusal = RefuseCardTarget(path))
      card.unreadable = *refusal;
    else
      card.unreadable = DescribeCardAccessFailure(path, opened.error != 0 ? opened.error : ENODEV);
    Judge(card);
    return card;
  }
  CardReadiness card = CheckCardReadiness(*opened.device);
  opened.device->Close();
  return card;
}

}  // namespace tk6200
