#include "card/check/CapacityCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "card/check/CardReadiness.h"
#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/LittleEndian.h"
#include "card/fat/SectorIo.h"
#include "card/verify/SectorHash.h"
#include "platform/CardAccess.h"

namespace tk6200 {
namespace {

constexpr uint64_t kSector = fat::kSectorBytes;
constexpr uint64_t kMagic = 0x54'4B'36'32'30'30'43'50ull;  // "PC0026KT" read backwards
constexpr uint32_t kBatchSectors = 2048;                   // 1 MiB per write

// Sector `sector` of a run with this salt: the magic, the salt, the sector number, and
// words that depend on all three, so that a sector read back tells whose it is.
void FillPattern(uint8_t* out, uint64_t sector, uint64_t salt) {
  fat::PutLe32(out, static_cast<uint32_t>(kMagic));
  fat::PutLe32(out + 4, static_cast<uint32_t>(kMagic >> 32));
  for (int i = 0; i < 8; ++i) out[8 + i] = static_cast<uint8_t>(salt >> (8 * i));
  for (int i = 0; i < 8; ++i) out[16 + i] = static_cast<uint8_t>(sector >> (8 * i));
  uint64_t seed[3] = {salt, sector, 0};
  for (size_t at = 24; at < kSector; at += 8) {
    seed[2] = at;
    uint64_t word = SectorHash(reinterpret_cast<const uint8_t*>(seed), sizeof seed);
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(word >> (8 * i));
  }
}

uint64_t MagicOf(const uint8_t* in) {
  return fat::GetLe32(in) | (uint64_t{fat::GetLe32(in + 4)} << 32);
}

// The sector whose pattern a sector read back holds, if it holds one of this run.
std::optional<uint64_t> PatternOwner(const uint8_t* in, uint64_t salt) {
  const uint64_t magic = MagicOf(in);
  uint64_t stored = 0, sector = 0;
  for (int i = 7; i >= 0; --i) stored = (stored << 8) | in[8 + i];
  for (int i = 7; i >= 0; --i) sector = (sector << 8) | in[16 + i];
  if (magic != kMagic || stored != salt) return std::nullopt;
  uint8_t expected[kSector];
  FillPattern(expected, sector, salt);
  if (std::memcmp(expected, in, kSector) != 0) return std::nullopt;
  return sector;
}

struct Extent {
  uint64_t first;  // sector
  uint32_t count;
};

// A card image whose host disk runs full: the card is not smaller, the disk is.
bool IsHostFull(int error) {
  return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
         || error == EDQUOT
#endif
      ;
}

// The test cannot judge the card when the disk that holds its image is full: what it
// wrote over the free clusters is given back to that disk, and the message says so.
CapacityResult GiveBackAfterHostFull(const std::string& path, BlockDevice& device,
                                     const std::vector<Extent>& free, size_t written,
                                     int hostError) {
  int giveBackError = 0;
  for (size_t x = 0; x < written && x < free.size(); ++x) {
    const int error = device.GiveBack(free[x].first * kSector, free[x].count * kSector);
    if (error != 0) {
      giveBackError = error;
      break;
    }
  }
  device.Flush();
  device.Unlock();
  device.Close();
  CapacityResult result;
  result.message = "The disk that holds " + path + " is full (" + std::strerror(hostError) +
                   "): the capacity test stopped, and the card's size was not judged. ";
  if (giveBackError == 0)
    result.message += "The space the test wrote was given back. ";
  else
    result.message += std::string("The space the test wrote could not be given back (") +
                      std::strerror(giveBackError) + "). ";
  result.message += "Free space on that disk, or test the card itself, and run it again.";
  return result;
}

}  // namespace

bool IsCapacityPattern(const uint8_t* sector) {
  return MagicOf(sector) == kMagic;
}

CapacityResult CheckCapacity(const std::string& path, const DeviceOpener& opener,
                             const CapacityProgress& progress) {
  CapacityResult result;
  CardReadiness card = CheckCardReadiness(path, opener);
  if (!card.fat32 || !card.onlyOurFiles) {
    result.message =
        "The capacity test takes only a FAT32 card whose data area holds nothing but "
        "PROFILE.INI and play lists, with no damage." +
        (card.ready || card.reason.empty() ? std::string() : " This card: " + card.reason + ".");
    return result;
  }
  OpenResult opened = (opener ? opener : DeviceOpener(OpenCardDevice))(path, true);
  if (opened.device == nullptr) {
    result.message =
        "The card cannot be opened for writing. " + DescribeCardAccessFailure(path, opened.error);
    return result;
  }
  if (int error = opened.device->Lock(); error != 0) {
    result.message =
        "The card cannot be opened for writing: it is in use by another program "
        "or run of this program (" +
        std::string(std::strerror(error)) + "). Wait until that has finished.";
    return result;
  }
  BlockDevice& device = *opened.device;
  fat::DeviceSectors io(device);
  fat::Sector bootBytes{};
  io.ReadSectors(0, 1, bootBytes.data());
  const fat::BootSector boot = fat::DecodeBootSector(bootBytes.data());
  fat::AllocationTable table(io, boot);
  result.claimedBytes = uint64_t{boot.totalSectors} * kSector;

  // What a wrapped write could destroy: the sectors before the data area and the clusters
  // in use, kept to be written back.
  std::vector<Extent> kept{{0, boot.firstDataSector}};
  std::vector<Extent> free;
  for (uint32_t c = 2; c < table.ClusterLimit(); ++c) {
    std::vector<Extent>& list = table.Entry(c) == fat::kFreeCluster ? free : kept;
    uint64_t first = boot.ClusterFirstSector(c);
    if (!list.empty() && list.back().first + list.back().count == first &&
        list.back().count + boot.sectorsPerCluster <= kBatchSectors)
      list.back().count += boot.sectorsPerCluster;
    else
      list.push_back({first, boot.sectorsPerCluster});
  }
  std::vector<std::vector<uint8_t>> keptBytes;
  for (const Extent& e : kept) {
    keptBytes.emplace_back(e.count * kSector);
    if (io.ReadSectors(static_cast<uint32_t>(e.first), e.count, keptBytes.back().data()) != 0) {
      result.message = "The card cannot be read.";
      return result;
    }
  }
  auto keptIntact = [&] {
    std::vector<uint8_t> now;
    for (size_t i = 0; i < kept.size(); ++i) {
      now.resize(keptBytes[i].size());
      if (io.ReadSectors(static_cast<uint32_t>(kept[i].first), kept[i].count, now.data()) != 0 ||
          now != keptBytes[i])
        return false;
    }
    return true;
  };
  auto restoreKept = [&] {
    for (size_t i = 0; i < kept.size(); ++i)
      io.WriteSectors(static_cast<uint32_t>(kept[i].first), kept[i].count, keptBytes[i].data());
    device.Flush();
  };

  const uint64_t salt =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t total = 0;
  for (const Extent& e : free) total += e.count * kSector;
  uint64_t usable = result.claimedBytes / kSector;  // in sectors
  std::vector<uint8_t> buffer(size_t{kBatchSectors} * kSector);
  uint64_t done = 0;
  size_t written = 0;  // extents written
  int hostError = 0;   // the disk that holds an image file ran full
  // The kept sectors are compared now and then, not after every batch: a wrap that
  // reaches them is found within 64 MiB.
  const uint64_t checkEvery = 64;
  for (; written < free.size(); ++written) {
    const Extent& e = free[written];
    for (uint32_t i = 0; i < e.count; ++i) FillPattern(&buffer[i * kSector], e.first + i, salt);
    if (io.WriteSectors(static_cast<uint32_t>(e.first), e.count, buffer.data()) != 0) {
      if (IsHostFull(io.LastError())) hostError = io.LastError();
      usable = std::min(usable, e.first);
      ++written;
      break;
    }
    done += e.count * kSector;
    if (progress) progress("Writing", done, total);
    if ((written + 1) % checkEvery == 0 || written + 1 == free.size()) {
      if (int error = device.Flush(); IsHostFull(error)) {
        hostError = error;
        ++written;
        break;
      }
      if (!keptIntact()) {
        ++written;
        break;
      }
    }
  }
  if (hostError != 0) return GiveBackAfterHostFull(path, device, free, written, hostError);
  device.Flush();
  // A wrapped write shows in the kept sectors as the pattern of a sector further up.
  std::vector<uint8_t> now;
  for (size_t i = 0; i < kept.size(); ++i) {
    now.resize(keptBytes[i].size());
    if (io.ReadSectors(static_cast<uint32_t>(kept[i].first), kept[i].count, now.data()) != 0)
      continue;
    for (uint32_t s = 0; s < kept[i].count; ++s) {
      if (auto owner = PatternOwner(&now[s * kSector], salt); owner && *owner > kept[i].first + s)
        usable = std::min(usable, *owner - (kept[i].first + s));
    }
  }
  const bool damaged = !keptIntact();
  if (damaged) restoreKept();

  uint64_t checked = 0;
  for (size_t x = 0; x < written; ++x) {
    const Extent& e = free[x];
    if (e.first >= usable) break;
    if (io.ReadSectors(static_cast<uint32_t>(e.first), e.count, buffer.data()) != 0) {
      usable = std::min(usable, e.first);
      break;
    }
    for (uint32_t i = 0; i < e.count; ++i) {
      const uint64_t sector = e.first + i;
      auto owner = PatternOwner(&buffer[i * kSector], salt);
      if (owner && *owner > sector) {
        // Overwritten by a write further up that wrapped round: the card ends there.
        usable = std::min(usable, *owner - sector);
      } else if (!owner || *owner != sector) {
        usable = std::min(usable, sector);
        break;
      }
    }
    checked += e.count * kSector;
    if (progress) progress("Reading back", checked, total);
  }
  device.Unlock();
  device.Close();

  result.ran = true;
  result.testedBytes = checked;
  result.usableBytes = usable * kSector;
  result.full = result.usableBytes >= result.claimedBytes;
  result.message =
      result.full ? "The card holds all it claims." : "The card is smaller than it claims.";
  if (damaged) result.message += " Its boot sectors, FAT and files were written back as they were.";
  return result;
}

}  // namespace tk6200
