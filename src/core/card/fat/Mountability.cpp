#include "card/fat/Mountability.h"

#include <cstring>

namespace tk6200::fat {
namespace {

// The fields that place the FATs and the data area: what a backup boot sector must
// repeat. A damaged primary sector that still looks
// plausible (one FAT instead of two, a halved FAT size) is told by its backup.
bool SameGeometry(const BootSector& a, const BootSector& b) {
  return a.bytesPerSector == b.bytesPerSector && a.sectorsPerCluster == b.sectorsPerCluster &&
         a.reservedSectors == b.reservedSectors && a.numFats == b.numFats &&
         a.rootEntryCount == b.rootEntryCount && a.totalSectors == b.totalSectors &&
         a.fatSize == b.fatSize;
}

}  // namespace

std::string CheckMountable(SectorIo& io, const BootSector& boot, uint64_t deviceBytes) {
  if (!IsPlausibleFatVolume(boot)) return "the boot sector describes no FAT volume";
  if (boot.bytesPerSector != kSectorBytes) return "its sectors are not 512 bytes";
  if (!boot.IsFat32()) return "the volume is FAT12 or FAT16, not FAT32";
  if (uint64_t{boot.totalSectors} * kSectorBytes > deviceBytes)
    return "the volume is larger than the card (" + std::to_string(boot.totalSectors) +
           " sectors, the card holds " + std::to_string(deviceBytes / kSectorBytes) + ")";
  if (uint64_t{boot.fatSize} * kSectorBytes / 4 < boot.LastDataCluster() + 1)
    return "the FAT is too small for the data area";
  if (!boot.IsDataCluster(boot.rootCluster)) return "the root folder lies outside the data area";
  if (boot.ActiveFat() >= boot.numFats) return "the active FAT does not exist";
  if (boot.backupBootSector != 0 && boot.backupBootSector < boot.reservedSectors) {
    Sector sector{};
    if (io.ReadSectors(boot.backupBootSector, 1, sector.data()) != 0)
      return "the backup boot sector cannot be read";
    const BootSector backup = DecodeBootSector(sector.data());
    if (IsPlausibleFatVolume(backup) && !SameGeometry(boot, backup))
      return "the boot sector and its backup disagree";
  }
  return {};
}

}  // namespace tk6200::fat
