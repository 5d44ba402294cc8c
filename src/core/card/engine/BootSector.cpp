// Boot-sector validation, the mount, and cluster addressing.
#include <cerrno>
#include <cstring>

#include "card/engine/Fat32Dir.h"
#include "card/engine/Fat32Disk.h"
#include "card/engine/Fat32Table.h"
#include "card/LittleEndian.h"
#include "card/engine/SectorBuffer.h"

namespace tk6200 {
namespace {

constexpr uint16_t kBootSignature = 0xAA55;
constexpr uint8_t kExtendedBootSignature = 0x29;

// Copies a text field: a zero byte ends it; the rest of the target stays zero.
template <size_t N>
void CopyText(char (&target)[N], const uint8_t* source, size_t width) {
  std::memset(target, 0, N);
  for (size_t i = 0; i < width && i + 1 < N && source[i] != 0; ++i) {
    target[i] = static_cast<char>(source[i]);
  }
}

}  // namespace

int16_t Fat32DiskCls::bpb_is_sane() {
  boot_ = Fat32BootRec{};
  std::memset(volumeLabel_, 0, sizeof volumeLabel_);

  SectorBuffer sector(kSectorBytes);
  uint16_t status = sector ? PC_read_sectors(0, 1, sector.Data()) : 2;
  if (status != 0) {
    LogMessage("err: %d\n", status);
    return -1;
  }
  const uint8_t* s = sector.Data();
  Fat32BootRec& b = boot_;
  CopyText(b.oemName, s + 3, 8);
  b.bytesPerSector = GetLe16(s + 11);
  b.sectorsPerCluster = s[13];
  b.reservedSectors = GetLe16(s + 14);
  b.numFats = s[16];
  b.totalSectors16 = GetLe16(s + 19);
  b.media = s[21];
  b.fatSize16 = GetLe16(s + 22);
  b.sectorsPerTrack = GetLe16(s + 24);
  b.numHeads = GetLe16(s + 26);
  b.hiddenSectors = GetLe32(s + 28);
  b.totalSectors32 = GetLe32(s + 32);
  b.fatSize32 = GetLe32(s + 36);
  b.signatureWord = GetLe16(s + 510);
  b.reserved52 = GetLe32(s + 52);
  b.reserved56 = GetLe32(s + 56);

  b.fatSize = b.fatSize16 != 0 ? b.fatSize16 : b.fatSize32;
  b.totalSectors = b.totalSectors16 != 0 ? b.totalSectors16 : b.totalSectors32;
  uint64_t firstData = b.reservedSectors + static_cast<uint64_t>(b.numFats) * b.fatSize;
  b.firstDataSector = static_cast<uint32_t>(firstData);
  // A damaged boot sector (no sectors per cluster, or FATs larger than the volume)
  // has no data area: it must not divide by zero or wrap round into a huge count.
  if (b.sectorsPerCluster != 0 && firstData < b.totalSectors) {
    b.dataClusterCount = static_cast<uint32_t>((b.totalSectors - firstData) / b.sectorsPerCluster);
  }

  if (b.dataClusterCount < kMinFat32Clusters) {
    LogMessage("Error dataclusters < 65525\n");
    return -2;
  }

  b.extFlags = GetLe16(s + 40);
  b.fsVersion = GetLe16(s + 42);
  b.rootCluster = GetLe32(s + 44);
  b.fsInfoSector = GetLe16(s + 48);
  b.backupBootSector = GetLe16(s + 50);
  b.driveNumber = s[64];
  b.extBootSignature = s[66];
  if (b.extBootSignature == kExtendedBootSignature) {
    CopyText(b.serialNumber, s + 67, 4);
    CopyText(b.bootVolumeLabel, s + 71, 11);
    CopyText(b.fileSystemType, s + 82, 8);
  }

  if (b.bytesPerSector != kSectorBytes) {
    LogMessage("bpb_is_sane() - Error: sector size is not 512 (%d)\n", b.bytesPerSector);
    LogMessage("Error bpb_is_sane returns false\n");
    return -3;
  }
  if (b.reservedSectors < 32) {
    LogMessage("bpb_is_sane() - Warning: Reserved sectors is not 32 (%d)\n", b.reservedSectors);
  }
  if (b.numFats != 2) {
    LogMessage("bpb_is_sane() - Warning: NumFATS is not 2 (%d)\n", b.numFats);
  }
  if (b.media != 0xF0 && b.media < 0xF8) {
    LogMessage("bpb_is_sane() - Warning: Non-standard media type (0x%02x)\n", b.media);
  }
  if (b.signatureWord != kBootSignature) {
    LogMessage("bpb_is_sane() - Error: Last word is not 0xaa55 (0x%04x)\n", b.signatureWord);
    LogMessage("Error bpb_is_sane returns false\n");
    return -3;
  }

  // A root cluster below 2 would address the FAT area; treat it as out of range too.
  bool rootInRange = b.IsDataCluster(b.rootCluster);
  b.rootDirSector = rootInRange ? b.ClusterFirstSector(b.rootCluster) : kRootDirSectorOutOfRange;

  status = PC_read_sectors(b.fsInfoSector, 1, sector.Data());
  if (status != 0) {
    LogMessage("Read error 1: %d\n", status);
    return -4;
  }
  b.fsInfoFreeCount = GetLe32(s + 488);
  b.fsInfoNextFree = GetLe32(s + 492);

  // The out-of-range marker is read like any sector (and normally fails), but it is
  // refused even on a card large enough to hold that sector.
  if (PC_read_sectors(b.rootDirSector, 1, sector.Data()) != 0 || !rootInRange) return -6;
  if (s[11] == kAttrVolumeLabel) {
    std::memcpy(volumeLabel_, s, 11);
    volumeLabel_[11] = '\0';
    LogMessage("Volume id:      %s\n",
               static_cast<uint8_t>(volumeLabel_[0]) == kSlotDeleted ? "" : volumeLabel_);
  }

  if (PC_read_sectors(b.reservedSectors, 1, sector.Data()) != 0) return -6;
  if (GetLe32(s + 4) == 0) return -9;
  return 0;
}

bool Fat32DiskCls::fat_mount(const std::string& drive) {
  if (!OpenDevice(drive, true)) return false;
  if (bpb_is_sane() != 0) return false;
  fatTable_ = std::make_unique<Fat32TblCls>(*this);
  if (!fatTable_->ReadFat()) return false;
  rootDir_ = std::make_unique<Fat32DirCls>(*this, boot_.ClusterBytes());
  rootDir_->Load(boot_.rootCluster);
  return true;
}

uint16_t Fat32DiskCls::ReadSectorRun(uint32_t sector, uint32_t count, std::vector<uint8_t>& out) {
  out.clear();
  size_t bytes = static_cast<size_t>(count) * kSectorBytes;
  SectorBuffer buffer(bytes);
  if (!buffer) return 2;
  uint16_t status = PC_read_sectors(sector, count, buffer.Data());
  if (status == 0) out.assign(buffer.Data(), buffer.Data() + bytes);
  return status;
}

uint16_t Fat32DiskCls::WriteSectorRun(uint32_t sector, uint32_t count,
                                      const std::vector<uint8_t>& bytes) {
  size_t length = static_cast<size_t>(count) * kSectorBytes;
  // A short byte list would write whatever lies behind it in memory: refuse it the
  // way a failed write is reported.
  if (bytes.size() < length) {
    LogMessage("\nPC_write_sectors: Write failed at sector: %lu count:%lu length:%lu: 0x%08x \n",
               static_cast<unsigned long>(sector), static_cast<unsigned long>(count), 0ul,
               static_cast<unsigned>(EINVAL));
    return 2;
  }
  SectorBuffer buffer(length);
  if (!buffer) return 2;
  std::memcpy(buffer.Data(), bytes.data(), length);
  return PC_write_sectors(sector, count, buffer.Data());
}

std::vector<uint8_t> Fat32DiskCls::ReadCluster(uint32_t cluster) {
  std::vector<uint8_t> bytes;
  // Clusters 0 and 1 and those past the data area would address the FAT or nothing.
  if (!boot_.IsDataCluster(cluster)) return bytes;
  ReadSectorRun(boot_.ClusterFirstSector(cluster), boot_.sectorsPerCluster, bytes);
  return bytes;
}

uint16_t Fat32DiskCls::WriteCluster(uint32_t cluster, const std::vector<uint8_t>& bytes) {
  if (!boot_.IsDataCluster(cluster)) return 2;
  return WriteSectorRun(boot_.ClusterFirstSector(cluster), boot_.sectorsPerCluster, bytes);
}

std::vector<uint8_t> Fat32DiskCls::ReadRootDirCluster() {
  std::vector<uint8_t> bytes;
  if (boot_.rootDirSector == kRootDirSectorOutOfRange) return bytes;
  ReadSectorRun(boot_.rootDirSector, boot_.sectorsPerCluster, bytes);
  return bytes;
}

uint16_t Fat32DiskCls::WriteRootDirCluster(const std::vector<uint8_t>& bytes) {
  if (boot_.rootDirSector == kRootDirSectorOutOfRange) return 2;
  return WriteSectorRun(boot_.rootDirSector, boot_.sectorsPerCluster, bytes);
}

}  // namespace tk6200
