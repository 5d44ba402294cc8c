#include "platform/LinuxBlockDevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/DeviceEject.h"
#include "platform/Mounts.h"

namespace tk6200 {
namespace {

// Large enough that a whole FAT goes through in a few calls when it must be bounced.
constexpr size_t kBounceBytes = 1 << 20;

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<char, FreeDeleter>;

AlignedBuffer AllocateAligned(size_t alignment, size_t size) {
  void* p = nullptr;
  if (::posix_memalign(&p, std::max(alignment, sizeof(void*)), size) != 0) return nullptr;
  return AlignedBuffer(static_cast<char*>(p));
}

// The whole blocks that one bounced transfer at pos covers: they start at `start`, span
// `span` bytes (at most the bounce buffer), and the caller's bytes lie at `head` in them,
// `take` of them.
struct BounceWindow {
  uint64_t start;
  size_t head;
  size_t span;
  size_t take;
};

BounceWindow WindowAt(uint64_t pos, size_t wanted, uint64_t block, size_t bounceSize) {
  uint64_t start = pos / block * block;
  size_t head = static_cast<size_t>(pos - start);
  size_t span = static_cast<size_t>(
      std::min<uint64_t>((head + wanted + block - 1) / block * block, bounceSize));
  return {start, head, span, std::min(span - head, wanted)};
}

bool IsPowerOfTwo(uint64_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

}  // namespace

LinuxBlockDevice::LinuxBlockDevice(std::string path, int fd, bool directIo, Geometry geometry,
                                   dev_t device, SystemRoots roots)
    : path_(std::move(path)),
      fd_(fd),
      directIo_(directIo),
      geometry_(geometry),
      device_(device),
      roots_(std::move(roots)) {}

LinuxBlockDevice::~LinuxBlockDevice() {
  LinuxBlockDevice::Close();
}

int LinuxBlockDevice::Lock() {
  if (fd_ < 0) return EBADF;
  if (lockFd_ >= 0) return 0;
  // Locking a volume takes it from its file system, as the lock does on Windows: a
  // mounted card is unmounted first; one whose files are in use stays mounted (EBUSY).
  if (int rc = UnmountDevice(device_, roots_); rc != 0) return rc;
  // The kernel refuses O_EXCL on a block device that is mounted or held exclusively by
  // someone else; holding such a descriptor keeps both away until Unlock.
  int fd = ::open(path_.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode) || st.st_rdev != device_) {
    ::close(fd);
    return ENODEV;  // the path names another device by now
  }
  lockFd_ = fd;
  return 0;
}

int LinuxBlockDevice::Unlock() {
  if (lockFd_ < 0) return 0;
  int rc = ::close(lockFd_) == 0 ? 0 : errno;
  lockFd_ = -1;
  return rc;
}

int LinuxBlockDevice::Dismount() {
  if (fd_ < 0) return EBADF;
  return UnmountDevice(device_, roots_);
}

int LinuxBlockDevice::Eject() {
  if (fd_ < 0) return EBADF;
  return EjectWholeDisk(device_, roots_);
}

int LinuxBlockDevice::Flush() {
  if (fd_ < 0) return EBADF;
  int rc = ::fsync(fd_) == 0 ? 0 : errno;
  // Drops the kernel's buffers of the device so that a later reader sees the medium.
  // Without the right to do so that is left undone, which is no failure of ours.
  if (::ioctl(fd_, BLKFLSBUF, 0) != 0 && rc == 0 && errno != EACCES && errno != EPERM &&
      errno != ENOTTY)
    rc = errno;
  // The clean cached pages go without any right too: a read-back after this flush comes
  // from the medium even where the device takes no unbuffered transfers.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
  return rc;
}

bool LinuxBlockDevice::Close() {
  if (fd_ < 0) return false;
  Unlock();
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0;
}

int LinuxBlockDevice::Seek(int64_t offset) {
  if (fd_ < 0) return EBADF;
  if (offset < 0) return EINVAL;
  position_ = static_cast<uint64_t>(offset);
  return 0;
}

bool LinuxBlockDevice::NeedsBounce(const void* buffer, size_t length) const {
  if (!directIo_) return false;
  uint64_t mask = geometry_.logicalBlock - 1;
  return (reinterpret_cast<uintptr_t>(buffer) & mask) != 0 || (length & mask) != 0 ||
         (position_ & mask) != 0;
}

int LinuxBlockDevice::PreadFully(char* out, size_t length, uint64_t offset, size_t* done) {
  *done = 0;
  while (*done < length) {
    ssize_t n = ::pread(fd_, out + *done, length - *done, static_cast<off_t>(offset + *done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // beyond the end of the device
    *done += static_cast<size_t>(n);
  }
  return 0;
}

int LinuxBlockDevice::PwriteFully(const char* in, size_t length, uint64_t offset, size_t* done) {
  *done = 0;
  while (*done < length) {
    ssize_t n = ::pwrite(fd_, in + *done, length - *done, static_cast<off_t>(offset + *done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    *done += static_cast<size_t>(n);
  }
  return 0;
}

int LinuxBlockDevice::Read(void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (fd_ < 0) return EBADF;
  auto* out = static_cast<char*>(buffer);
  int rc = NeedsBounce(buffer, length) ? BounceRead(out, length, done)
                                       : PreadFully(out, length, position_, done);
  position_ += *done;
  return rc;
}

int LinuxBlockDevice::Write(const void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (fd_ < 0) return EBADF;
  // Nothing is written past the end of the volume, not even a part of the transfer.
  if (position_ > geometry_.size || length > geometry_.size - position_) return ENOSPC;
  // Raw sectors written under a mounted file system would be overwritten by its cache
  // (and would corrupt it): without the lock a mounted card takes no raw write.
  if (lockFd_ < 0 && !MountsOfDevice(device_, roots_).empty()) return EBUSY;
  const auto* in = static_cast<const char*>(buffer);
  int rc = NeedsBounce(buffer, length) ? BounceWrite(in, length, done)
                                       : PwriteFully(in, length, position_, done);
  position_ += *done;
  return rc;
}

int LinuxBlockDevice::BounceRead(char* out, size_t length, size_t* done) {
  const uint64_t block = geometry_.logicalBlock;
  const size_t bounceSize = std::max<size_t>(kBounceBytes, block);
  AlignedBuffer bounce = AllocateAligned(block, bounceSize);
  if (!bounce) return ENOMEM;
  uint64_t pos = position_;
  while (*done < length) {
    auto [start, head, span, take] = WindowAt(pos, length - *done, block, bounceSize);
    size_t got = 0;
    int rc = PreadFully(bounce.get(), span, start, &got);
    size_t usable = got > head ? std::min(got - head, take) : 0;
    std::memcpy(out + *done, bounce.get() + head, usable);
    *done += usable;
    pos += usable;
    if (usable < take) return rc != 0 ? rc : EIO;
  }
  return 0;
}

int LinuxBlockDevice::BounceWrite(const char* in, size_t length, size_t* done) {
  const uint64_t block = geometry_.logicalBlock;
  const size_t bounceSize = std::max<size_t>(kBounceBytes, block);
  AlignedBuffer bounce = AllocateAligned(block, bounceSize);
  if (!bounce) return ENOMEM;
  uint64_t pos = position_;
  while (*done < length) {
    auto [start, head, span, take] = WindowAt(pos, length - *done, block, bounceSize);
    // Blocks that the transfer covers only in part keep the rest of their bytes.
    size_t got = 0;
    if (head != 0) {
      if (int rc = PreadFully(bounce.get(), block, start, &got); rc != 0) return rc;
    }
    size_t tailStart = span - block;
    if (head + take < span && (head == 0 || tailStart != 0)) {
      if (int rc = PreadFully(bounce.get() + tailStart, block, start + tailStart, &got); rc != 0)
        return rc;
    }
    std::memcpy(bounce.get() + head, in + *done, take);
    size_t written = 0;
    int rc = PwriteFully(bounce.get(), span, start, &written);
    size_t usable = written > head ? std::min(written - head, take) : 0;
    *done += usable;
    pos += usable;
    if (rc != 0) return rc;
  }
  return 0;
}

OpenResult OpenLinuxBlockDevice(const std::string& path, bool readWrite, const SystemRoots& roots) {
  OpenResult result;
  int flags = (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  bool direct = true;
  int fd = ::open(path.c_str(), flags | O_DIRECT);
  if (fd < 0 && errno == EINVAL) {
    direct = false;  // the device does not take unbuffered I/O
    fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  auto fail = [&](int error) {
    ::close(fd);
    result.error = error;
    return std::move(result);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISBLK(st.st_mode)) return fail(ENODEV);
  LinuxBlockDevice::Geometry geometry;
  if (::ioctl(fd, BLKGETSIZE64, &geometry.size) != 0) return fail(errno);
  int logical = 0;
  if (::ioctl(fd, BLKSSZGET, &logical) == 0 && logical > 0 && IsPowerOfTwo(logical))
    geometry.logicalBlock = static_cast<uint32_t>(logical);
  result.device = std::make_unique<LinuxBlockDevice>(path, fd, direct, geometry, st.st_rdev, roots);
  return result;
}

}  // namespace tk6200
