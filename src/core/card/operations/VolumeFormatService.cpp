#include "card/operations/VolumeFormatService.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/DosTime.h"
#include "card/fat/LittleEndian.h"
#include "card/fat/SectorIo.h"
#include "platform/OpenCardDevice.h"
#include "platform/SystemVolumeProbe.h"

namespace tk6200 {

using namespace fat;

namespace {

// The unit in which the format compares what the card holds with what it would write.
constexpr size_t kCompareBytes = 64 << 10;
// The unit of the format's reads and writes: one compare block. Larger reads gain nothing
// on a card reader (USB storage splits them into requests of about 120 KiB), and small
// buffers stay in the allocator's pools instead of being mapped afresh for every format.
constexpr size_t kChunkBytes = kCompareBytes;
constexpr size_t kChunkAlignment = 4096;

struct AlignedFree {
  void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{kChunkAlignment}); }
};
using ChunkBuffer = std::unique_ptr<uint8_t[], AlignedFree>;

uint8_t* AllocateChunk() {
  return static_cast<uint8_t*>(
      ::operator new[](kChunkBytes, std::align_val_t{kChunkAlignment}, std::nothrow));
}

int ReadAt(BlockDevice& device, uint64_t offset, void* buffer, size_t length) {
  size_t done = 0;
  return device.ReadAt(offset, buffer, length, &done);
}

int WriteAt(BlockDevice& device, uint64_t offset, const void* buffer, size_t length) {
  size_t done = 0;
  return device.WriteAt(offset, buffer, length, &done);
}

// A label holds printable ASCII only, without the characters FAT forbids in names.
bool IsForbiddenInLabel(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u >= 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The label entry of a root directory region, when it has one.
std::optional<std::string> LabelInDirectory(const uint8_t* entries, size_t length) {
  for (size_t at = 0; at + 32 <= length; at += 32) {
    const uint8_t* e = entries + at;
    if (e[0] == 0x00) break;
    if (e[0] == 0xE5) continue;
    uint8_t attr = e[11];
    if ((attr & 0x0F) == 0x0F) continue;  // a piece of a long name
    if ((attr & 0x08) != 0 && (attr & 0x10) == 0)
      return TrimRight(std::string(reinterpret_cast<const char*>(e), 11));
  }
  return std::nullopt;
}

std::string FindLabel(BlockDevice& device, const BootSector& boot) {
  std::vector<uint8_t> root;
  uint64_t offset = 0;
  const uint64_t bps = boot.bytesPerSector;
  if (boot.IsFat32()) {
    // The label sits in the root's first cluster wherever a format put it.
    if (boot.IsDataCluster(boot.rootCluster)) {
      root.resize(uint64_t{boot.sectorsPerCluster} * bps);
      offset =
          (boot.firstDataSector + uint64_t{boot.rootCluster - 2} * boot.sectorsPerCluster) * bps;
    }
  } else {
    root.resize(uint64_t{boot.RootRegionSectors()} * bps);
    offset = uint64_t{boot.firstDataSector} * bps;
  }
  if (!root.empty() && ReadAt(device, offset, root.data(), root.size()) == 0) {
    if (auto label = LabelInDirectory(root.data(), root.size())) return *label;
  }
  if (boot.extBootSignature == kExtendedBootSignature) {
    std::string label = TrimRight(boot.rawBootLabel);
    if (label != "NO NAME") return label;
  }
  return "";
}

uint32_t FreshSerial() {
  std::random_device random;
  auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return random() ^ static_cast<uint32_t>(now) ^ static_cast<uint32_t>(now >> 32);
}

// A byte range of the written region that is not zero.
struct Piece {
  uint64_t offset;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> LabelEntry(const std::string& field) {
  std::vector<uint8_t> entry(32, 0);
  std::memcpy(entry.data(), field.data(), 11);
  entry[11] = 0x08;
  DosDateTime now = ToDosDateTime(std::time(nullptr));
  PutLe16(&entry[22], now.time);
  PutLe16(&entry[24], now.date);
  return entry;
}

// Fills chunk with the bytes the pieces give for [at, at + length), zeros elsewhere;
// false when no piece reaches into the range.
bool FillChunk(const std::vector<Piece>& pieces, uint64_t at, size_t length, uint8_t* chunk) {
  std::memset(chunk, 0, length);
  bool anyPiece = false;
  for (const auto& piece : pieces) {
    uint64_t lo = std::max(at, piece.offset);
    uint64_t hi = std::min(at + length, piece.offset + piece.bytes.size());
    if (lo < hi) {
      std::memcpy(chunk + (lo - at), piece.bytes.data() + (lo - piece.offset),
                  static_cast<size_t>(hi - lo));
      anyPiece = true;
    }
  }
  return anyPiece;
}

// Writes one chunk of the region, leaving alone the 64 KiB blocks that already hold it.
int WriteChunk(BlockDevice& device, uint64_t at, size_t length, bool anyPiece, bool volumeIsZeroed,
               const uint8_t* chunk, uint8_t* onCard) {
  // A new sparse image holds zeros already: only the sectors with content are written.
  if (volumeIsZeroed && !anyPiece) return 0;
  const bool known = !volumeIsZeroed && ReadAt(device, at, onCard, length) == 0;
  for (size_t block = 0; block < length; block += kCompareBytes) {
    size_t blockLength = std::min(kCompareBytes, length - block);
    if (known && std::memcmp(onCard + block, chunk + block, blockLength) == 0) continue;
    if (volumeIsZeroed &&
        std::all_of(chunk + block, chunk + block + blockLength, [](uint8_t b) { return b == 0; }))
      continue;
    if (int rc = WriteAt(device, at + block, chunk + block, blockLength); rc != 0) return rc;
  }
  return 0;
}

// Writes the byte range [from, to) of the volume as the pieces say (zeros elsewhere),
// leaving alone the blocks that already hold it: flash cards wear with every write, and
// reading is faster than writing. Tells `advanced` the length of every chunk done.
int WriteRegion(BlockDevice& device, const std::vector<Piece>& pieces, uint64_t from, uint64_t to,
                bool volumeIsZeroed, uint8_t* chunk, uint8_t* onCard,
                const std::function<void(uint64_t)>& advanced) {
  for (uint64_t at = from; at < to; at += kChunkBytes) {
    size_t length = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, to - at));
    bool anyPiece = FillChunk(pieces, at, length, chunk);
    if (int rc = WriteChunk(device, at, length, anyPiece, volumeIsZeroed, chunk, onCard); rc != 0)
      return rc;
    advanced(length);
  }
  return 0;
}

// The root directory's chain on a card whose old layout is the new one: the format keeps
// it (its clusters cleared), so that no chain in use changes while the FAT copies are
// rewritten one after the other. Just the first cluster when there is nothing to keep.
std::vector<uint32_t> KeptRootChain(BlockDevice& device, const VolumeLayout& layout) {
  std::vector<uint32_t> root{2};
  DeviceSectors io(device);
  Sector sector{};
  if (io.ReadSectors(0, 1, sector.data()) != 0) return root;
  BootSector old = DecodeBootSector(sector.data());
  if (!IsPlausibleFatVolume(old) || !old.IsFat32() || old.rootCluster != 2 ||
      old.bytesPerSector != kSectorBytes || old.reservedSectors != layout.reservedSectors ||
      old.numFats != layout.fatCount || old.fatSize != layout.fatSectors ||
      old.sectorsPerCluster != layout.sectorsPerCluster ||
      old.totalSectors != layout.totalSectors || !old.FatMirrored())
    return root;
  AllocationTable table(io, old);
  ChainWalk walk = table.Chain(2);
  // A damaged chain is not kept: the format is then the way to repair it.
  if (!walk.Ok() || walk.clusters.size() * layout.ClusterBytes() > kMaxDirectorySlots * kSlotBytes)
    return root;
  return walk.clusters;
}

// The order of the writes keeps the card readable wherever the format is stopped: the
// FSInfo count marked unknown, the root directory (what it named becomes lost clusters),
// then the first FAT sector of every copy, the rest of the FATs, the reserved area with
// the FSInfo sectors, the backup boot sector, and the boot sector last. The old boot
// sector is never cleared: a format cut short leaves a FAT32 card a second format takes.
int WriteFormat(BlockDevice& device, const VolumeLayout& layout, const Sector& boot,
                const std::string& labelField, bool volumeIsZeroed,
                const std::vector<uint32_t>& rootChain, const FormatProgress& progress) {
  constexpr uint64_t kSector = kSectorBytes;
  std::vector<Piece> pieces;
  uint32_t nextFree = 3;
  while (std::find(rootChain.begin(), rootChain.end(), nextFree) != rootChain.end()) ++nextFree;
  Sector fsInfo =
      BuildFsInfoSector(layout.clusterCount - static_cast<uint32_t>(rootChain.size()), nextFree);
  pieces.push_back({1 * kSector, {fsInfo.begin(), fsInfo.end()}});
  pieces.push_back({6 * kSector, {boot.begin(), boot.end()}});
  pieces.push_back({7 * kSector, {fsInfo.begin(), fsInfo.end()}});
  for (uint32_t copy = 0; copy < layout.fatCount; ++copy) {
    uint64_t fat = (layout.reservedSectors + uint64_t{copy} * layout.fatSectors) * kSector;
    std::vector<uint8_t> start(8);
    PutLe32(&start[0], kMediaEntry);
    PutLe32(&start[4], kEndOfChain);
    pieces.push_back({fat, start});
    for (size_t i = 0; i < rootChain.size(); ++i) {
      std::vector<uint8_t> entry(4);
      PutLe32(entry.data(), i + 1 < rootChain.size() ? rootChain[i + 1] : kEndOfChain);
      pieces.push_back({fat + 4ull * rootChain[i], entry});
    }
  }
  const uint64_t rootStart = uint64_t{layout.FirstDataSector()} * kSector;
  pieces.push_back({rootStart, LabelEntry(labelField)});

  ChunkBuffer chunk(AllocateChunk());
  ChunkBuffer onCard(AllocateChunk());
  if (!chunk || !onCard) return ENOMEM;
  // Every region below once, and the boot sector.
  const uint64_t total = rootChain.size() * uint64_t{layout.ClusterBytes()} +
                         uint64_t{layout.fatCount} * layout.fatSectors * kSector +
                         uint64_t{layout.reservedSectors} * kSector;
  uint64_t done = 0;
  auto advanced = [&](uint64_t bytes) {
    done += bytes;
    if (progress) progress(done, total);
  };
  auto region = [&](uint64_t from, uint64_t to) {
    return WriteRegion(device, pieces, from, to, volumeIsZeroed, chunk.get(), onCard.get(),
                       advanced);
  };
  if (!volumeIsZeroed) {
    // A count that the half-written card would show wrong is marked unknown first.
    Sector unknown = BuildFsInfoSector(kUnknownCount, kUnknownCount);
    std::vector<uint8_t> onCardInfo(kSector);
    if (ReadAt(device, kSector, onCardInfo.data(), kSector) == 0 &&
        DecodeFsInfo(onCardInfo.data()).signaturesValid) {
      std::memcpy(chunk.get(), unknown.data(), kSector);
      if (int rc = WriteAt(device, kSector, chunk.get(), kSector); rc != 0) return rc;
    }
  }
  for (uint32_t cluster : rootChain) {
    uint64_t at = rootStart + uint64_t{cluster - 2} * layout.ClusterBytes();
    if (int rc = region(at, at + layout.ClusterBytes()); rc != 0) return rc;
  }
  for (uint32_t copy = 0; copy < layout.fatCount; ++copy) {
    uint64_t fat = (layout.reservedSectors + uint64_t{copy} * layout.fatSectors) * kSector;
    if (int rc = region(fat, fat + kSector); rc != 0) return rc;
  }
  for (uint32_t copy = 0; copy < layout.fatCount; ++copy) {
    uint64_t fat = (layout.reservedSectors + uint64_t{copy} * layout.fatSectors) * kSector;
    if (int rc = region(fat + kSector, fat + layout.fatSectors * kSector); rc != 0) return rc;
  }
  if (int rc = region(1 * kSector, 6 * kSector); rc != 0) return rc;
  if (int rc = region(7 * kSector, layout.reservedSectors * kSector); rc != 0) return rc;
  if (int rc = region(6 * kSector, 7 * kSector); rc != 0) return rc;
  if (int rc = device.Flush(); rc != 0) return rc;
  std::memcpy(chunk.get(), boot.data(), boot.size());
  if (int rc = WriteAt(device, 0, chunk.get(), kSectorBytes); rc != 0) return rc;
  if (int rc = device.Flush(); rc != 0) return rc;
  advanced(kSector);
  return 0;
}

}  // namespace

std::string FormatReturnText(int returnValue) {
  switch (returnValue) {
    case kFormatSuccess:
      return "success";
    case kFormatTooSmall:
      return "volume too small for FAT32";
    case kFormatIoError:
      return "write error";
    case kFormatCannotUnmount:
      return "volume in use and cannot be unmounted";
    case kFormatTooLarge:
      return "volume too large for FAT32";
    case kFormatNotFound:
      return "volume not found";
    case kFormatBadLabel:
      return "invalid volume label";
    default:
      return "unknown result " + std::to_string(returnValue);
  }
}

std::optional<std::string> LabelField(const std::string& label) {
  // A label that starts with a blank is not valid to FAT readers (fsck.fat removes it).
  if (label.size() > 11 || (!label.empty() && label.front() == ' ')) return std::nullopt;
  std::string field = label;
  for (char& c : field) {
    if (IsForbiddenInLabel(c)) return std::nullopt;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  field.resize(11, ' ');
  return field;
}

std::string UsableLabel(const std::string& label) {
  const size_t first = label.find_first_not_of(' ');
  std::string usable = first == std::string::npos ? "" : label.substr(first, 11);
  for (char& c : usable) {
    if (IsForbiddenInLabel(c)) c = '_';
  }
  return usable;
}

FormatTarget QueryVolume(const std::string& path, const DeviceOpener& opener) {
  FormatTarget info;
  OpenResult opened = opener(path, false);
  if (!opened.device) {
    info.error = opened.error != 0 ? opened.error : ENODEV;
    return info;
  }
  BlockDevice& device = *opened.device;
  info.found = true;
  info.sizeBytes = device.Size();
  Sector sector{};
  std::optional<BootSector> boot;
  if (info.sizeBytes >= kSectorBytes && ReadAt(device, 0, sector.data(), sector.size()) == 0) {
    boot = DecodeBootSector(sector.data());
    if (!IsPlausibleFatVolume(*boot)) boot.reset();
  }
  if (boot) {
    info.hasFat = true;
    info.hiddenSectors = boot->hiddenSectors;
    info.label = FindLabel(device, *boot);
  } else {
    info.hiddenSectors = PartitionStartSector(path);
  }
  device.Close();
  return info;
}

FormatReport QuickFormatFat32(const std::string& path, const FormatRequest& request,
                              const DeviceOpener& opener) {
  FormatReport report;
  auto fail = [&report](int code) {
    report.returnValue = code;
    return report;
  };
  auto field = LabelField(request.label.empty() ? kDefaultVolumeLabel : request.label);
  if (!field) return fail(kFormatBadLabel);
  report.label = TrimRight(*field);

  FormatTarget before = QueryVolume(path, opener);
  if (!before.found) return fail(kFormatNotFound);
  uint64_t sectors = before.sizeBytes / kSectorBytes;
  if (sectors > 0xFFFFFFFFull) return fail(kFormatTooLarge);
  auto layout = ChooseFat32Layout(static_cast<uint32_t>(sectors));
  if (!layout) return fail(kFormatTooSmall);
  report.layout = *layout;

  if (UnmountIfMounted(path) != 0) return fail(kFormatCannotUnmount);
  OpenResult opened = opener(path, true);
  if (!opened.device) return fail(kFormatNotFound);
  BlockDevice& device = *opened.device;
  if (device.Lock() != 0) return fail(kFormatCannotUnmount);

  BootSectorFields fields;
  fields.hiddenSectors = request.hiddenSectors.value_or(before.hiddenSectors);
  fields.serial = FreshSerial();
  std::memcpy(fields.label.data(), field->data(), 11);
  Sector boot = BuildFat32BootSector(*layout, fields);
  std::vector<uint32_t> rootChain =
      request.volumeIsZeroed ? std::vector<uint32_t>{2} : KeptRootChain(device, *layout);
  int rc = WriteFormat(device, *layout, boot, *field, request.volumeIsZeroed, rootChain,
                       request.progress);
  device.Unlock();
  bool closed = device.Close();
  if (rc != 0 || !closed) return fail(kFormatIoError);
  return report;
}

}  // namespace tk6200
