// A FAT32 card walked and read through the FAT model, read only.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/Windows1252.h"
#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Mountability.h"
#include "card/fat/Directory.h"
#include "card/fat/SectorIo.h"
#include "card/offload/OffloadSource.h"

namespace tk6200 {
namespace {

// Upper limit for one transfer in Read, which uses whole clusters and always at least one.
constexpr std::size_t kMostReadBytes = 1u << 20;

// The texts serve both as a file's damage and inside the brackets of a folder problem. kNone gives
// an empty text, which in a damage field means undamaged.
const char* FaultText(fat::ChainFault fault) {
  switch (fault) {
    case fat::ChainFault::kLoops:
      return "its chain loops";
    case fat::ChainFault::kLeavesDataArea:
      return "its chain leaves the data area";
    case fat::ChainFault::kRunsIntoFree:
      return "its chain runs into a free cluster";
    case fat::ChainFault::kReadFailed:
      return "the FAT cannot be read";
    case fat::ChainFault::kNone:
      break;
  }
  return "";
}

// The name as a reader shows it: the long name, else the 8.3 name with the letter case
// its flags ask for ("notes.txt" is stored as NOTES.TXT and two flags).
std::string Utf8Name(const fat::DirEntry& entry, uint8_t caseFlags) {
  if (entry.longName.empty()) {
    std::string name = entry.ShortName();
    // Without a dot this is npos, so every character falls under the base-name flag.
    const size_t dot = name.find('.');
    for (size_t i = 0; i < name.size(); ++i) {
      const bool lower =
          (i < dot ? caseFlags & fat::kLowerBaseFlag : caseFlags & fat::kLowerExtFlag);
      if (lower && name[i] >= 'A' && name[i] <= 'Z')
        name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
    return DecodeWindows1252(name);
  }
  std::string out;
  for (size_t i = 0; i < entry.longName.size(); ++i) {
    uint32_t c = entry.longName[i];
    // A high and a low surrogate make one code point, and ++i consumes the low one: D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < entry.longName.size() &&
        entry.longName[i + 1] >= 0xDC00 && entry.longName[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (entry.longName[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in.
      c = 0xFFFD;
    }
    // From here the code point is written as one to four UTF-8 bytes; U+00E9, for example, becomes
    // C3 A9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Label fields have a fixed length and are padded at the end; only that padding goes, spaces
// inside the label stay.
std::string TrimmedLabel(const uint8_t* bytes, size_t length) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return DecodeWindows1252(text);
}

// Owns the open device and the results of one walk. Walk has to run before Files and Problems have
// anything to show; Read then follows a file's chain afresh from its first cluster.
class CardSource : public OffloadSource {
 public:
  CardSource(std::unique_ptr<BlockDevice> device, const fat::BootSector& boot, std::string serial)
      : device_(std::move(device)),
        io_(*device_),
        boot_(boot),
        table_(io_, boot_),
        serial_(std::move(serial)) {
    // Only the fallback: a label entry in the root directory replaces it during Walk.
    label_ = TrimmedLabel(reinterpret_cast<const uint8_t*>(boot_.rawBootLabel.data()),
                          boot_.rawBootLabel.size());
  }
  // The body runs before the members are destroyed, so device_ still exists here.
  ~CardSource() override { device_->Close(); }

  std::string Label() const override { return label_; }
  std::string Serial() const override { return serial_; }
  const std::vector<SourceFile>& Files() const override { return files_; }
  const std::vector<std::string>& Problems() const override { return problems_; }

  // Walks every folder once (no recursion, so any depth), notes every cluster a chain
  // takes, then marks the files whose chains share a cluster.
  void Walk(bool recover) {
    seen_.assign(table_.ClusterLimit(), false);
    shared_.assign(table_.ClusterLimit(), false);
    struct Pending {
      uint32_t cluster;
      std::string path;
    };
    std::vector<Pending> stack{{boot_.rootCluster, "/"}};
    bool root = true;
    while (!stack.empty()) {
      // Copied out, because pop_back destroys the element and the pushes below may move the
      // others.
      Pending folder = stack.back();
      stack.pop_back();
      fat::ChainWalk walk = table_.Chain(folder.cluster);
      // Claimed even when the chain is broken or the folder unreadable, so that these clusters are
      // not taken for lost ones later.
      Claim(walk.clusters);
      fat::Directory dir(io_, boot_, table_);
      if (!walk.Ok() || dir.Load(folder.cluster) != fat::DirLoad::kOk) {
        problems_.push_back(folder.path + ": the folder cannot be read (" +
                            (walk.Ok() ? "read error" : FaultText(walk.fault)) + ")");
        root = false;
        continue;
      }
      for (const fat::DirEntry& entry : dir.List().entries) {
        if (entry.IsDot()) continue;
        // Only a label in the root directory names the card; one in a subfolder is passed over.
        if (entry.IsLabel()) {
          if (root) label_ = TrimmedLabel(entry.shortField.data(), fat::kShortNameBytes);
          continue;
        }
        // Byte 12 of the 8.3 slot holds the letter case flags.
        const std::string name = Utf8Name(entry, dir.Slot(entry.shortSlot)[12]);
        if (entry.IsDirectory()) {
          // A folder that leads back to one already walked would be walked for ever.
          if (entry.firstCluster < seen_.size() && seen_[entry.firstCluster])
            problems_.push_back(folder.path + name + "/: the folder leads back to a folder");
          else if (entry.firstCluster != 0)
            stack.push_back({entry.firstCluster, folder.path + name + "/"});
          continue;
        }
        AddFile(folder.path + name, name, entry);
      }
      root = false;
    }
    // Has to wait for the whole walk: the first owner of a cluster can only be marked once a
    // second one has claimed it. The search for lost chains needs the complete seen_ as well, or
    // owned clusters would look lost.
    MarkCrossLinks();
    if (recover) FindLostRecordings();
  }

  // Hands the file to the sink piece by piece in chain order. A read error keeps the count of
  // bytes already delivered; a sink that returns false ends the read without an error text, and
  // the refused piece is not counted.
  SourceRead Read(const SourceFile& file, const SourceSink& sink) override {
    SourceRead result;
    if (file.readableBytes == 0) return result;
    fat::ChainWalk walk = table_.Chain(file.firstCluster);
    const uint32_t clusterBytes = boot_.ClusterBytes();
    // With 32768-byte clusters this is 32 clusters a transfer.
    const size_t runClusters = std::max<size_t>(1, kMostReadBytes / clusterBytes);
    buffer_.resize(runClusters * clusterBytes);
    size_t at = 0;
    // The byte limit matters as much as the chain: a recovered chain may run on into clusters of
    // another file, which readableBytes leaves out.
    while (at < walk.clusters.size() && result.bytes < file.readableBytes) {
      // Neighbouring clusters are read in one transfer.
      size_t run = 1;
      // Clusters 5, 6, 7, 9 are read as a run of three and then a run of one.
      while (at + run < walk.clusters.size() && run < runClusters &&
             walk.clusters[at + run] == walk.clusters[at] + run)
        ++run;
      const uint32_t sector = boot_.ClusterFirstSector(walk.clusters[at]);
      if (io_.ReadSectors(sector, static_cast<uint32_t>(run * boot_.sectorsPerCluster),
                          buffer_.data()) != 0) {
        result.error = "cluster " + std::to_string(walk.clusters[at]) + " cannot be read";
        return result;
      }
      // The last run is cut to the file's end: with 40000 bytes in two neighbouring 32768-byte
      // clusters, 65536 are read and 40000 passed on.
      const uint64_t take =
          std::min<uint64_t>(run * clusterBytes, file.readableBytes - result.bytes);
      if (!sink(buffer_.data(), static_cast<size_t>(take))) return result;
      result.bytes += take;
      at += run;
    }
    return result;
  }

 private:
  // The first claim marks a cluster as seen, a further one as shared. Folders and files claim in
  // the same lists, so a file that overlaps a folder is found too.
  void Claim(const std::vector<uint32_t>& clusters) {
    for (uint32_t c : clusters) {
      if (seen_[c]) shared_[c] = true;
      seen_[c] = true;
    }
  }

  void AddFile(const std::string& path, const std::string& name, const fat::DirEntry& entry) {
    SourceFile file;
    file.path = path;
    file.name = name;
    file.size = entry.size;
    file.firstCluster = entry.firstCluster;
    // An empty file normally has no clusters, so cluster 0 is damage only together with a size.
    if (entry.firstCluster == 0) {
      if (entry.size != 0) file.damage = "it has a size but no clusters";
      files_.push_back(std::move(file));
      return;
    }
    fat::ChainWalk walk = table_.Chain(entry.firstCluster);
    Claim(walk.clusters);
    file.clusters = static_cast<uint32_t>(walk.clusters.size());
    const uint64_t chainBytes = uint64_t{file.clusters} * boot_.ClusterBytes();
    // A size of 5000 with a single 4096-byte cluster gives 4096 readable bytes and the damage text
    // for a short chain.
    file.readableBytes = std::min<uint64_t>(entry.size, chainBytes);
    if (!walk.Ok())
      file.damage = FaultText(walk.fault);
    else if (chainBytes < entry.size)
      file.damage = "its chain is shorter than its size";
    files_.push_back(std::move(file));
  }

  void MarkCrossLinks() {
    for (SourceFile& file : files_) {
      // A file that already has a damage text keeps it; a cross-link does not replace the first
      // reason.
      if (file.firstCluster == 0 || !file.damage.empty()) continue;
      for (uint32_t c : table_.Chain(file.firstCluster).clusters) {
        if (shared_[c]) {
          file.damage = "it is cross-linked with another file at cluster " + std::to_string(c);
          break;
        }
      }
    }
  }

  // Clusters in use that no file or folder owns, at the head of their chain, whose first
  // bytes are a RIFF header: a recording whose entry was lost.
  void FindLostRecordings() {
    std::vector<bool> pointedTo(table_.ClusterLimit(), false);
    std::vector<uint32_t> lost;
    table_.ForEachUsed([&](uint32_t cluster, uint32_t entry) {
      // Owned clusters and those marked bad are no candidates.
      if (seen_[cluster] || entry == fat::kBadCluster) return;
      lost.push_back(cluster);
      // Marks every cluster that another lost one leads to. For a lost chain 10, 11, 12 this marks
      // 11 and 12, so only 10 is tried as a head.
      if (table_.IsDataCluster(entry)) pointedTo[entry] = true;
    });
    std::vector<uint8_t> head(boot_.ClusterBytes());
    for (uint32_t cluster : lost) {
      if (pointedTo[cluster]) continue;
      if (io_.ReadSectors(boot_.ClusterFirstSector(cluster), boot_.sectorsPerCluster,
                          head.data()) != 0 ||
          head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0)
        continue;
      fat::ChainWalk walk = table_.Chain(cluster);
      // The chain ends where it reaches a cluster that a file owns.
      size_t own = 0;
      while (own < walk.clusters.size() && !seen_[walk.clusters[own]]) ++own;
      // The RIFF size field is little-endian and leaves out its own 4 bytes and the 4 of the tag,
      // hence the 8: a field of 2084 means 2092 bytes.
      const uint64_t riffBytes = 8ull + (uint32_t{head[4]} | uint32_t{head[5]} << 8 |
                                         uint32_t{head[6]} << 16 | uint32_t{head[7]} << 24);
      SourceFile file;
      file.recovered = true;
      file.firstCluster = cluster;
      file.clusters = static_cast<uint32_t>(own);
      file.path = "(lost chain at cluster " + std::to_string(cluster) + ")";
      file.name = "CLUSTER" + std::to_string(cluster) + ".WAV";
      // The header's size cuts off the unused rest of the last cluster, and the clusters the chain
      // owns limit a header that claims more than is there.
      file.readableBytes = std::min<uint64_t>(riffBytes, uint64_t{file.clusters} * head.size());
      file.size = file.readableBytes;
      files_.push_back(std::move(file));
    }
  }

  // The order of the next four members matters: io_ refers to the device, and table_ is built from
  // io_ and boot_. Members are initialised in the order of declaration and destroyed in reverse.
  std::unique_ptr<BlockDevice> device_;
  fat::DeviceSectors io_;
  fat::BootSector boot_;
  fat::AllocationTable table_;
  std::string label_;
  std::string serial_;
  std::vector<SourceFile> files_;
  std::vector<std::string> problems_;
  std::vector<bool> seen_;
  std::vector<bool> shared_;
  // Reused by every Read, so the bytes a sink receives are overwritten by the next transfer.
  std::vector<uint8_t> buffer_;
};

}  // namespace

// Returns a source that is already walked, or null with *error set. Until the source takes over
// the device, each failure after the opening must close it here.
std::unique_ptr<OffloadSource> OpenCardSource(const std::string& path, bool recover,
                                              std::string* error, const DeviceOpener& opener) {
  OpenResult opened = (opener ? opener : DeviceOpener(OpenCardDevice))(path, false);
  if (opened.device == nullptr) {
    *error = "cannot open " + path + ": " + std::strerror(opened.error);
    return nullptr;
  }
  fat::DeviceSectors io(*opened.device);
  fat::Sector sector{};
  // The size is tested first, so that a device smaller than one sector is not read.
  if (opened.device->Size() < fat::kSectorBytes || io.ReadSectors(0, 1, sector.data()) != 0) {
    opened.device->Close();
    *error = path + ": the card cannot be read";
    return nullptr;
  }
  const fat::BootSector boot = fat::DecodeBootSector(sector.data());
  // The same test as the card check's and every writer's.
  if (std::string fault = fat::CheckMountable(io, boot, opened.device->Size()); !fault.empty()) {
    opened.device->Close();
    *error = path + ": no FAT32 file system with 512-byte sectors (" + fault + ")";
    return nullptr;
  }
  char serial[16] = {};
  // The signature 0x29 says that a serial is present; otherwise the text stays empty. The number
  // is stored low byte first and shown high byte first: 78 56 34 12 becomes "1234-5678".
  if (sector[66] == 0x29)
    std::snprintf(serial, sizeof serial, "%02X%02X-%02X%02X", sector[70], sector[69], sector[68],
                  sector[67]);
  auto source = std::make_unique<CardSource>(std::move(opened.device), boot, serial);
  source->Walk(recover);
  return source;
}

}  // namespace tk6200
