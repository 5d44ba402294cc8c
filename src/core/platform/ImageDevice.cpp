// The parts of ImageDevice that every system shares: positioned transfers within the
// image's size. Opening, locking, flushing and closing are per system.
#include "platform/ImageDevice.h"

#include <unistd.h>

#include <cerrno>

namespace tk6200 {

ImageDevice::ImageDevice(int fd, uint64_t size) : fd_(fd), size_(size) {}

ImageDevice::~ImageDevice() {
  ImageDevice::Close();
}

int ImageDevice::Seek(int64_t offset) {
  if (fd_ < 0) return EBADF;
  if (offset < 0) return EINVAL;
  position_ = offset;
  return 0;
}

int ImageDevice::Read(void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (fd_ < 0) return EBADF;
  auto* out = static_cast<char*>(buffer);
  while (*done < length) {
    ssize_t n = ::pread(fd_, out + *done, length - *done, position_);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // beyond the end of the volume
    *done += static_cast<size_t>(n);
    position_ += n;
  }
  return 0;
}

int ImageDevice::Write(const void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (fd_ < 0) return EBADF;
  // An image keeps the size of the volume it stands for: nothing is written past it.
  uint64_t position = static_cast<uint64_t>(position_);
  if (position > size_ || length > size_ - position) return ENOSPC;
  const auto* in = static_cast<const char*>(buffer);
  unflushed_ = true;
  while (*done < length) {
    ssize_t n = ::pwrite(fd_, in + *done, length - *done, position_);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress: never spin on it
    *done += static_cast<size_t>(n);
    position_ += n;
  }
  return 0;
}

}  // namespace tk6200
