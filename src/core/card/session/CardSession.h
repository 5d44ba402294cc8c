#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/OperationLog.h"
#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Directory.h"
#include "card/fat/MountedVolume.h"
#include "card/fat/SectorIo.h"
#include "card/verify/WriteVerifier.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {

// One raw operation on a card: opens and locks its volume, transfers whole sectors,
// checks the boot sector and mounts the FAT and root directory, and on destruction
// dismounts, ejects, flushes, unlocks and closes, logging every step on the operation's
// log. The "drive" is the card's device or image path.
class CardSession : public fat::SectorIo {
 public:
  explicit CardSession(OperationLog& log, DeviceOpener opener = OpenCardDevice);
  ~CardSession() override;
  CardSession(const CardSession&) = delete;
  CardSession& operator=(const CardSession&) = delete;

  bool Open(const std::string& drive, bool lock);
  // Dismount, eject, "Please remove disk/memory card!", then ReleaseHandle; true always.
  bool Close();
  // Flush, wait, unlock and close; false when there was no handle or the close failed.
  bool ReleaseHandle();

  // 0 success, 1 positioning failed, 2 transfer failed; failures are logged.
  uint16_t ReadSectors(uint32_t sector, uint32_t count, void* buffer) override;
  uint16_t WriteSectors(uint32_t sector, uint32_t count, const void* buffer) override;

  // 0 usable, -1 sector 0 unreadable, -2 not FAT32, -3 not sane, -4 FSInfo unreadable,
  // -6 root directory or FAT unreadable, -9 FAT entry 1 is zero.
  int16_t CheckBootSector();
  // Open with the lock, CheckBootSector, then the allocation table and the whole root
  // directory.
  bool Mount(const std::string& drive);

  // Cluster addressing on the checked geometry. Reads give an empty list on failure.
  std::vector<uint8_t> ReadCluster(uint32_t cluster);
  uint16_t WriteCluster(uint32_t cluster, const std::vector<uint8_t>& bytes);

  const fat::BootSector& Boot() const { return volume_.Boot(); }
  const char* VolumeLabel() const { return volumeLabel_; }
  fat::AllocationTable* Table() const { return volume_.Table(); }
  fat::Directory* Root() const { return volume_.Root(); }
  BlockDevice* Device() const { return device_.get(); }
  bool IsLocked() const { return device_ != nullptr && locked_; }
  OperationLog& Log() const { return log_; }
  // Why the last Open or Mount failed and what to do, for the message box; empty when
  // the log alone tells it.
  const std::string& Failure() const { return failure_; }
  // Whether a sector write failed since the open: the card may then be half-changed.
  bool WriteFailed() const { return writeFailed_; }

  // Close reads back what the operation wrote (the verifier's journal) before the card
  // is dismounted and ejected, unless a write failed already. The verifier must outlive
  // the session's Close.
  void VerifyBeforeRelease(WriteVerifier* verifier) { verifier_ = verifier; }
  // Whether that read-back found a sector other than written, or an unreadable one.
  bool ReadBackFailed() const { return readBackFailed_; }

  // Formats a message and logs it as one line.
  void LogMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  OperationLog& log_;
  DeviceOpener opener_;
  std::unique_ptr<BlockDevice> device_;
  bool locked_ = false;
  bool writeFailed_ = false;
  WriteVerifier* verifier_ = nullptr;
  bool readBackFailed_ = false;
  std::string failure_;
  char volumeLabel_[12] = {};
  fat::MountedVolume volume_;
};

}  // namespace tk6200
