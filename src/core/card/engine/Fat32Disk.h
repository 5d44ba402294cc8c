#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/OperationLog.h"
#include "platform/BlockDevice.h"

namespace tk6200 {

class Fat32DirCls;
class Fat32TblCls;

// The engine always transfers 512-byte sectors; sector s lies at byte s * 512.
inline constexpr uint32_t kSectorBytes = 512;
// Root directory sector of a volume whose root cluster lies outside the data area.
inline constexpr uint32_t kRootDirSectorOutOfRange = 0x80000000u;
// Fewer data clusters than this is FAT12/FAT16, not FAT32.
inline constexpr uint32_t kMinFat32Clusters = 65525;

// The boot-sector fields and the geometry derived from them, as bpb_is_sane leaves
// them. All zero until the boot sector has been read.
struct Fat32BootRec {
  char oemName[9] = {};
  uint16_t bytesPerSector = 0;
  uint8_t sectorsPerCluster = 0;
  uint16_t reservedSectors = 0;
  uint8_t numFats = 0;
  uint16_t totalSectors16 = 0;
  uint8_t media = 0;
  uint16_t fatSize16 = 0;
  uint16_t sectorsPerTrack = 0;
  uint16_t numHeads = 0;
  uint32_t hiddenSectors = 0;
  uint32_t totalSectors32 = 0;
  uint16_t signatureWord = 0;
  uint16_t driveNumber = 0;
  uint16_t extBootSignature = 0;
  char serialNumber[5] = {};
  char bootVolumeLabel[12] = {};
  char fileSystemType[9] = {};
  uint32_t fatSize32 = 0;
  uint16_t extFlags = 0;
  uint16_t fsVersion = 0;
  uint32_t rootCluster = 0;
  uint16_t fsInfoSector = 0;
  uint16_t backupBootSector = 0;
  uint32_t reserved52 = 0;
  uint32_t reserved56 = 0;
  // Derived.
  uint32_t fatSize = 0;
  uint32_t totalSectors = 0;
  uint32_t rootDirSector = 0;
  uint32_t firstDataSector = 0;
  uint32_t dataClusterCount = 0;
  // From the FSInfo sector.
  uint32_t fsInfoFreeCount = 0;
  uint32_t fsInfoNextFree = 0;

  // A sector-size field of 16 or less counts as 512 where byte sizes are derived.
  uint32_t SectorBytes() const { return bytesPerSector <= 16 ? kSectorBytes : bytesPerSector; }
  uint32_t ClusterBytes() const { return sectorsPerCluster * SectorBytes(); }
  uint64_t FatBytes() const { return static_cast<uint64_t>(fatSize) * SectorBytes(); }
  // Highest cluster number of the data area.
  uint64_t LastDataCluster() const { return static_cast<uint64_t>(dataClusterCount) + 1; }
  // True for clusters 2 .. data cluster count + 1, the ones that hold data.
  bool IsDataCluster(uint32_t cluster) const {
    return cluster >= 2 && cluster <= LastDataCluster();
  }
  uint32_t ClusterFirstSector(uint32_t cluster) const {
    return firstDataSector + (cluster - 2) * sectorsPerCluster;
  }
};

// Opens the card (or image) named by a path; tests put a fault-injecting device here.
using DeviceOpener = std::function<OpenResult(const std::string& path, bool readWrite)>;

// The context of one raw card operation. It is itself the logger of that operation,
// holds the volume from its open to its close, and owns the FAT table and the root
// directory while the volume is mounted. The "drive" is the card's device or image path.
class Fat32DiskCls : public OperationLog {
 public:
  // Without a log file the context opens (empties) the log file and owns it.
  explicit Fat32DiskCls(StatusPane* pane, std::FILE* file = nullptr);
  ~Fat32DiskCls() override;

  // Replaces the device opener used by the next OpenDevice (OpenCardDevice by default).
  void SetDeviceOpener(DeviceOpener opener);

  // Device access.
  bool OpenDevice(const std::string& drive, bool lock);
  bool CloseDevice();
  bool ReleaseHandle();
  // 0 success, 1 positioning failed, 2 transfer failed.
  uint16_t PC_read_sectors(uint32_t sector, uint32_t count, void* buffer);
  uint16_t PC_write_sectors(uint32_t sector, uint32_t count, const void* buffer);

  // Boot sector and mount: 0 usable, -1 sector 0 unreadable, -2 not FAT32, -3 not sane,
  // -4 FSInfo unreadable, -6 root directory or FAT unreadable, -9 FAT entry 1 is zero.
  int16_t bpb_is_sane();
  bool fat_mount(const std::string& drive);

  // Cluster addressing on the mounted geometry. Reads give an empty list on failure.
  std::vector<uint8_t> ReadCluster(uint32_t cluster);
  uint16_t WriteCluster(uint32_t cluster, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadRootDirCluster();
  uint16_t WriteRootDirCluster(const std::vector<uint8_t>& bytes);

  // Writes a firmware image raw at card sector 4096; 0 success, 1 failure.
  int TransferFirmware(const std::string& drive, const std::string& path);

  const Fat32BootRec& Boot() const { return boot_; }
  const char* VolumeLabel() const { return volumeLabel_; }
  Fat32DirCls* RootDir() const { return rootDir_.get(); }
  Fat32TblCls* FatTable() const { return fatTable_.get(); }
  BlockDevice* Device() const { return device_.get(); }
  bool IsLocked() const { return device_ != nullptr && lockedDevice_ == device_.get(); }

  // Formats a message into the message buffer and logs it as one line (text form).
  void LogMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  uint16_t ReadSectorRun(uint32_t sector, uint32_t count, std::vector<uint8_t>& out);
  uint16_t WriteSectorRun(uint32_t sector, uint32_t count, const std::vector<uint8_t>& bytes);
  bool WriteFirmwareChunks(std::FILE* image, const std::string& path);

  std::unique_ptr<Fat32DirCls> rootDir_;
  std::unique_ptr<Fat32TblCls> fatTable_;
  std::unique_ptr<BlockDevice> device_;
  char volumeLabel_[12] = {};
  Fat32BootRec boot_;
  char message_[512] = {};
  BlockDevice* lockedDevice_ = nullptr;
  DeviceOpener opener_;
};

}  // namespace tk6200
