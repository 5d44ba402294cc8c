#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tk6200 {

// A card's volume opened for raw sector access: a disk image file or a block device.
// Every operation returns 0 on success or an errno value, which the card engine prints
// where the Windows program printed its error code.
class BlockDevice {
 public:
  virtual ~BlockDevice() = default;

  // Exclusive use of the volume for this process.
  virtual int Lock() = 0;
  virtual int Unlock() = 0;
  // The file system lets go of the volume (unmount where it is mounted).
  virtual int Dismount() = 0;
  // The medium is ejected (no effect on an image).
  virtual int Eject() = 0;
  // Written data reaches stable storage.
  virtual int Flush() = 0;
  // Closes the handle; true when the close succeeded.
  virtual bool Close() = 0;

  // Positions the next transfer at a byte offset from the start of the volume; a
  // negative offset is refused (EINVAL).
  virtual int Seek(int64_t offset) = 0;
  // Transfers at the current position and advances it; *done receives the byte count.
  virtual int Read(void* buffer, size_t length, size_t* done) = 0;
  virtual int Write(const void* buffer, size_t length, size_t* done) = 0;

  // Positioned transfers: the whole length at a byte offset, or an errno value.
  // Alignment and bouncing are the device's business, never the caller's.
  virtual int ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) {
    *done = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return EINVAL;
    if (int rc = Seek(static_cast<int64_t>(offset)); rc != 0) return rc;
    return Read(buffer, length, done);
  }
  virtual int WriteAt(uint64_t offset, const void* buffer, size_t length, size_t* done) {
    *done = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return EINVAL;
    if (int rc = Seek(static_cast<int64_t>(offset)); rc != 0) return rc;
    return Write(buffer, length, done);
  }

  // Gives the storage behind a byte range back: afterwards it reads as zeros, and an
  // image file's host disk has the space again. EOPNOTSUPP where the device cannot.
  virtual int GiveBack(uint64_t offset, uint64_t length) {
    (void)offset;
    (void)length;
    return EOPNOTSUPP;
  }

  // Size of the volume in bytes.
  virtual uint64_t Size() const = 0;
  // A number that names the handle in log lines.
  virtual uintptr_t HandleValue() const = 0;
};

struct OpenResult {
  std::unique_ptr<BlockDevice> device;
  int error = 0;  // errno when device is null
};

// Opens a card (or image) named by a path; tests put a fault-injecting device here.
using DeviceOpener = std::function<OpenResult(const std::string& path, bool readWrite)>;

}  // namespace tk6200
