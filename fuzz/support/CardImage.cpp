/*
 * Turns a flat fuzz input into a FAT32 volume. The boot sector is copied out, repaired if asked,
 * and decoded; the decoded values then decide the volume's size and where the FAT and data regions
 * of the input land. The input itself is never changed, and regions it is too short to fill stay
 * zero.
 */
#include "support/CardImage.h"

#include <algorithm>
#include <array>

#include "card/fat/BootSector.h"
#include "card/fat/FatFormat.h"
#include "card/fat/LittleEndian.h"

namespace tk6200::fuzz {
namespace {

using fat::GetLe16;
using fat::GetLe32;
using fat::PutLe16;
using fat::PutLe32;
constexpr uint32_t kSector = fat::kSectorBytes;
// Bounds that keep one run cheap: at most 2^18 clusters and a FAT of 1 MiB.
constexpr uint32_t kMostClusters = 1u << 18;
// 512 sectors of 128 entries make 65536, less the two reserved ones 65534 clusters, just enough
// for FAT32.
constexpr uint32_t kLeastFatSectors = 512;
constexpr uint32_t kMostFatSectors = 2048;

template <typename T>
T KeepIf(bool inRange, T value, T fallback) {
  return inRange ? value : fallback;
}

// Order matters: cluster size, reserved sectors, FAT count and FAT size are settled first, because
// the cluster count is computed from their repaired values, and the root cluster's range from that
// count.
void MakeSane(uint8_t* s) {
  if (s[0] != 0xEB && s[0] != 0xE9) s[0] = 0xEB;
  PutLe16(s + 11, static_cast<uint16_t>(kSector));
  const uint8_t spc = s[13];
  s[13] = KeepIf<uint8_t>(spc == 1 || spc == 2 || spc == 4 || spc == 8 || spc == 16, spc, 1);
  const uint16_t reserved = GetLe16(s + 14);
  PutLe16(s + 14, KeepIf<uint16_t>(reserved >= 16 && reserved <= 64, reserved, 32));
  s[16] = KeepIf<uint8_t>(s[16] == 1 || s[16] == 2, s[16], 2);
  PutLe16(s + 17, 0);  // root entry count
  PutLe16(s + 19, 0);  // 16-bit total
  PutLe16(s + 22, 0);  // 16-bit FAT size
  const uint32_t fatSize = GetLe32(s + 36);
  const uint32_t saneFat =
      KeepIf(fatSize >= kLeastFatSectors && fatSize <= kMostFatSectors, fatSize, 520u);
  PutLe32(s + 36, saneFat);

  const uint32_t perCluster = s[13];
  const uint32_t firstData = GetLe16(s + 14) + s[16] * saneFat;
  const uint32_t total = GetLe32(s + 32);
  // A FAT entry takes 4 bytes and the first two name no cluster, so 520 sectors cover 520 * 128 -
  // 2 = 66558 clusters.
  const uint32_t most = std::min(kMostClusters, saneFat * (kSector / 4) - 2);
  const uint32_t given = total > firstData ? (total - firstData) / perCluster : 0;
  if (given < fat::kMinFat32Clusters || given > most) {
    // Folds the input's total into the allowed range, so different inputs still give different
    // sizes: with 520 FAT sectors, a total of 5000 gives 65525 + 5000 % 1034 = 66389 clusters.
    const uint32_t clusters = fat::kMinFat32Clusters + total % (most - fat::kMinFat32Clusters + 1);
    PutLe32(s + 32, firstData + clusters * perCluster);
  }
  const uint32_t clusters = (GetLe32(s + 32) - firstData) / perCluster;

  const uint32_t root = GetLe32(s + 44);
  // Clusters are numbered from 2, so the last one is clusters + 1.
  PutLe32(s + 44, KeepIf(root >= 2 && root <= clusters + 1, root, 2u));
  const uint16_t fsInfo = GetLe16(s + 48);
  PutLe16(s + 48, KeepIf<uint16_t>(fsInfo >= 1 && fsInfo < GetLe16(s + 14), fsInfo, 1));
  PutLe16(s + 510, fat::kBootSignature);
}

void Put(SparseDevice& volume, uint64_t offset, const uint8_t* data, std::size_t size,
         std::size_t from, std::size_t length) {
  if (from >= size) return;
  volume.Write(offset, data + from, std::min(length, size - from));  // a part past the end is lost
}

}  // namespace

bool LoadCardImage(SparseDevice& volume, const uint8_t* data, std::size_t size, bool saneBoot) {
  if (size < kSector) return false;
  std::array<uint8_t, kSector> boot{};
  std::copy_n(data, kSector, boot.begin());
  if (saneBoot) MakeSane(boot.data());
  const fat::BootSector b = fat::DecodeBootSector(boot.data());

  // A volume at least as large as the input's first regions, so that a damaged boot
  // sector still has its FSInfo and FAT sectors to read.
  const uint64_t total = uint64_t{b.totalSectors} * kSector;
  volume.Reset(std::max<uint64_t>(total, saneBoot ? 0 : kImageDataOffset));
  volume.Write(0, boot.data(), boot.size());
  // Starts at sector 1, so the input's raw boot sector does not overwrite the repaired one.
  Put(volume, kSector, data, size, kSector, kImageHeadBytes - kSector);
  for (uint32_t copy = 0; copy < std::min<uint32_t>(b.numFats, 2); ++copy)
    Put(volume, uint64_t{b.FatCopySector(copy)} * kSector, data, size,
        kImageHeadBytes + copy * kImageFatHeadBytes, kImageFatHeadBytes);
  // Written last, so the data wins where an unrepaired boot sector makes the regions overlap.
  Put(volume, uint64_t{b.firstDataSector} * kSector, data, size, kImageDataOffset,
      kImageMaxDataBytes);
  return true;
}

}  // namespace tk6200::fuzz
