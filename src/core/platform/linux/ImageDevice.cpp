/*
 * Presents a regular file as a card device, with results given as 0 or an errno value. GiveBack
 * marks the device as unflushed, and Flush calls fsync only while that mark is set. Close
 * invalidates the descriptor, after which the other calls report EBADF.
 */
#include "platform/ImageDevice.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tk6200 {

int ImageDevice::Lock() {
  // Does not wait: if another open of the file holds the lock, EWOULDBLOCK comes back at once.
  return ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int ImageDevice::Unlock() {
  return ::flock(fd_, LOCK_UN) == 0 ? 0 : errno;
}

int ImageDevice::Flush() {
  if (fd_ < 0) return EBADF;
  if (!unflushed_) return 0;
  // A failed fsync leaves the mark set, so the next Flush tries again.
  if (::fsync(fd_) != 0) return errno;
  unflushed_ = false;
  return 0;
}

int ImageDevice::GiveBack(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return EBADF;
  // off_t is signed; a larger value would turn negative in the casts below.
  if (offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX))
    return EINVAL;
  // A hole keeps the image's size: the card stays as large, the host disk gets the space.
  if (::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(length)) != 0)
    return errno;
  unflushed_ = true;
  return 0;
}

bool ImageDevice::Close() {
  if (fd_ < 0) return false;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0;
}

OpenResult OpenImageDevice(const std::string& path, bool readWrite) {
  OpenResult result;
  int fd = ::open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : ENODEV);
  if (error != 0) {
    ::close(fd);
    result.error = error;
    return result;
  }
  result.device = std::make_unique<ImageDevice>(fd, static_cast<uint64_t>(st.st_size));
  return result;
}

}  // namespace tk6200
