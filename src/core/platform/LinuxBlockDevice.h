#pragma once

#include <sys/types.h>

#include <string>

#include "device/BlockDevice.h"
#include "platform/SystemRoots.h"

namespace tk6200 {

// A card's volume as a Linux block special file: a partition such as /dev/sdb1, a whole
// card without partitions, or a loop device. Transfers bypass the page cache where the
// device allows it; buffers, offsets and lengths that unbuffered I/O cannot take as
// they are go through an aligned bounce buffer.
class LinuxBlockDevice : public BlockDevice {
 public:
  struct Geometry {
    uint64_t size = 0;            // bytes
    uint32_t logicalBlock = 512;  // the smallest unit the device transfers
  };

  // Takes over fd, which is open on path.
  LinuxBlockDevice(std::string path, int fd, bool directIo, Geometry geometry, dev_t device,
                   SystemRoots roots);
  ~LinuxBlockDevice() override;
  LinuxBlockDevice(const LinuxBlockDevice&) = delete;
  LinuxBlockDevice& operator=(const LinuxBlockDevice&) = delete;

  // Unmounts the device when it is mounted, then opens it exclusively: EBUSY means its
  // file system is in use or another program holds it.
  int Lock() override;
  int Unlock() override;
  int Dismount() override;
  int Eject() override;
  int Flush() override;
  bool Close() override;
  int Seek(int64_t offset) override;
  int Read(void* buffer, size_t length, size_t* done) override;
  // EBUSY while the device is mounted and not locked.
  int Write(const void* buffer, size_t length, size_t* done) override;
  uint64_t Size() const override { return geometry_.size; }
  uintptr_t HandleValue() const override { return static_cast<uintptr_t>(fd_); }

  bool DirectIo() const { return directIo_; }
  uint32_t LogicalBlockSize() const { return geometry_.logicalBlock; }
  bool Locked() const { return lockFd_ >= 0; }
  dev_t DeviceNumber() const { return device_; }

 private:
  bool NeedsBounce(const void* buffer, size_t length) const;
  int PreadFully(char* out, size_t length, uint64_t offset, size_t* done);
  int PwriteFully(const char* in, size_t length, uint64_t offset, size_t* done);
  int BounceRead(char* out, size_t length, size_t* done);
  int BounceWrite(const char* in, size_t length, size_t* done);

  std::string path_;
  int fd_;
  int lockFd_ = -1;
  bool directIo_;
  Geometry geometry_;
  dev_t device_;
  SystemRoots roots_;
  uint64_t position_ = 0;
};

// Opens a block special file read-write (or read only), unbuffered where the device
// allows it. A path that is no block device gives ENODEV.
OpenResult OpenLinuxBlockDevice(const std::string& path, bool readWrite,
                                const SystemRoots& roots = {});

// The name of the whole disk a block device belongs to ("sdb" for sdb1 and for sdb
// itself), from sysfs; empty when sysfs does not know the device.
std::string WholeDiskName(dev_t device, const SystemRoots& roots = {});

}  // namespace tk6200
