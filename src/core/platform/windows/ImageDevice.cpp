#include "platform/ImageDevice.h"

#include <windows.h>

#include <cerrno>

#include "platform/FileSystemCalls.h"
#include "platform/windows/SystemError.h"

namespace tk6200 {
namespace {

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The lock is one byte far beyond any image's end: it keeps a second card operation off
// the image as flock does on Linux, without refusing the reads and writes of other
// handles as a lock over the data would.
OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.Offset = 0xFFFFFFF0u;
  place.OffsetHigh = 0x7FFFFFFFu;
  return place;
}

}  // namespace

int ImageDevice::Lock() {
  if (fd_ < 0) return EBADF;
  OVERLAPPED place = LockPlace();
  if (LockFileEx(HandleOf(fd_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &place))
    return 0;
  // Held by another card operation: refused as flock refuses, the code kept for the log.
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION) return KeepSystemError(code, EWOULDBLOCK);
  return KeepSystemError(code, EACCES);
}

int ImageDevice::Unlock() {
  if (fd_ < 0) return EBADF;
  OVERLAPPED place = LockPlace();
  if (UnlockFileEx(HandleOf(fd_), 0, 1, 0, &place)) return 0;
  // Not locked: nothing to release.
  return GetLastError() == ERROR_NOT_LOCKED ? 0 : EIO;
}

int ImageDevice::Flush() {
  if (fd_ < 0) return EBADF;
  if (!unflushed_) return 0;
  if (::fsync(fd_) != 0) return errno;
  unflushed_ = false;
  return 0;
}

int ImageDevice::GiveBack(uint64_t, uint64_t) {
  // Image files on Windows keep their space; the capacity test then says so.
  return EOPNOTSUPP;
}

bool ImageDevice::Close() {
  if (fd_ < 0) return false;
  // The lock would go with the handle anyway; releasing it first is what the system asks.
  OVERLAPPED place = LockPlace();
  UnlockFileEx(HandleOf(fd_), 0, 1, 0, &place);
  int rc = ::_close(fd_);
  fd_ = -1;
  return rc == 0;
}

OpenResult OpenImageDevice(const std::string& path, bool readWrite) {
  OpenResult result;
  // Windows opens no folder as a file (access denied): look first, so that a folder is
  // refused as what it is, as on Linux.
  struct stat before {};
  if (StatPath(path, &before) == 0 && !S_ISREG(before.st_mode)) {
    result.error = ENODEV;
    return result;
  }
  int fd = OpenPath(path, readWrite ? O_RDWR : O_RDONLY);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : ENODEV);
  if (error != 0) {
    ::_close(fd);
    result.error = error;
    return result;
  }
  result.device = std::make_unique<ImageDevice>(fd, static_cast<uint64_t>(st.st_size));
  return result;
}

}  // namespace tk6200
