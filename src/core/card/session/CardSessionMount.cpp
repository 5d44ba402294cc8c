// Boot-sector check and mount of a card's volume.
#include <cstring>

#include "card/fat/LittleEndian.h"
#include "card/fat/Mountability.h"
#include "card/session/CardSession.h"
#include "card/session/MountAdvice.h"

namespace tk6200 {

int16_t CardSession::CheckBootSector() {
  volume_.SetBoot(fat::BootSector{});
  std::memset(volumeLabel_, 0, sizeof volumeLabel_);

  fat::Sector sector{};
  uint16_t status = ReadSectors(0, 1, sector.data());
  if (status != 0) {
    LogMessage("err: %d\n", status);
    return -1;
  }
  fat::BootSector b = fat::DecodeBootSector(sector.data());
  if (b.dataClusterCount < fat::kMinFat32Clusters) {
    // The FAT32 fields stay cleared on a volume that is no FAT32.
    fat::BootSector common = b;
    b = fat::BootSector{};
    std::memcpy(b.oemName, common.oemName, sizeof b.oemName);
    b.bytesPerSector = common.bytesPerSector;
    b.sectorsPerCluster = common.sectorsPerCluster;
    b.reservedSectors = common.reservedSectors;
    b.numFats = common.numFats;
    b.totalSectors16 = common.totalSectors16;
    b.media = common.media;
    b.fatSize16 = common.fatSize16;
    b.sectorsPerTrack = common.sectorsPerTrack;
    b.numHeads = common.numHeads;
    b.hiddenSectors = common.hiddenSectors;
    b.totalSectors32 = common.totalSectors32;
    b.fatSize32 = common.fatSize32;
    b.signatureWord = common.signatureWord;
    b.reserved52 = common.reserved52;
    b.reserved56 = common.reserved56;
    b.fatSize = common.fatSize;
    b.totalSectors = common.totalSectors;
    b.firstDataSector = common.firstDataSector;
    b.dataClusterCount = common.dataClusterCount;
    volume_.SetBoot(b);
    LogMessage("Error dataclusters < 65525\n");
    failure_ = std::string(kNoFat32Advice);
    return -2;
  }
  volume_.SetBoot(b);
  if (b.bytesPerSector != fat::kSectorBytes) {
    LogMessage("bpb_is_sane() - Error: sector size is not 512 (%d)\n", b.bytesPerSector);
    LogMessage("Error bpb_is_sane returns false\n");
    failure_ = std::string(kNoFat32Advice);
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
  if (b.signatureWord != fat::kBootSignature) {
    LogMessage("bpb_is_sane() - Error: Last word is not 0xaa55 (0x%04x)\n", b.signatureWord);
    LogMessage("Error bpb_is_sane returns false\n");
    failure_ = std::string(kNoFat32Advice);
    return -3;
  }
  status = ReadSectors(b.fsInfoSector, 1, sector.data());
  if (status != 0) {
    LogMessage("Read error 1: %d\n", status);
    return -4;
  }
  fat::FsInfo info = fat::DecodeFsInfo(sector.data());
  b.fsInfoFreeCount = info.freeCount;
  b.fsInfoNextFree = info.nextFree;
  volume_.SetBoot(b);

  // The out-of-range marker is read like any sector (and normally fails), but it is
  // refused even on a card large enough to hold that sector. A root cluster below 2
  // would address the FAT area; it counts as out of range too.
  bool rootInRange = b.IsDataCluster(b.rootCluster);
  if (ReadSectors(b.rootDirSector, 1, sector.data()) != 0 || !rootInRange) return -6;
  if (sector[11] == fat::kAttrVolumeLabel) {
    std::memcpy(volumeLabel_, sector.data(), 11);
    volumeLabel_[11] = '\0';
    LogMessage("Volume id:      %s\n",
               static_cast<uint8_t>(volumeLabel_[0]) == fat::kSlotDeleted ? "" : volumeLabel_);
  }

  if (ReadSectors(b.reservedSectors, 1, sector.data()) != 0) return -6;
  if (fat::GetLe32(sector.data() + 4) == 0) return -9;
  // The same test as the card check's: what it calls no FAT32 file system is never
  // written to.
  const uint64_t deviceBytes = device_ != nullptr ? device_->Size() : UINT64_MAX;
  if (std::string fault = fat::CheckMountable(*this, b, deviceBytes); !fault.empty()) {
    LogMessage("No FAT32 file system: %s.\n", fault.c_str());
    failure_ = "No FAT32 file system: " + fault + ". " + kNoFat32Advice;
    return -3;
  }
  return 0;
}

bool CardSession::Mount(const std::string& drive) {
  if (!Open(drive, true)) return false;
  if (CheckBootSector() != 0) {
    if (failure_.empty())
      failure_ =
          "The card's file system cannot be read (see the log): the card may be damaged or "
          "failing. Format it, or use another card.";
    return false;
  }
  // The whole root directory, every cluster of its chain; a damaged chain is refused
  // before anything is written.
  if (volume_.MountChecked(*this, Boot()) != fat::MountedVolume::Status::kMounted) {
    LogMessage("Root directory cannot be read: its cluster chain is damaged.\n");
    failure_ = kDamagedRootAdvice;
    return false;
  }
  return true;
}

}  // namespace tk6200
