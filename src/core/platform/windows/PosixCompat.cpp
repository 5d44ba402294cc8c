#include <windows.h>

#include <cerrno>
#include <climits>

namespace {

HANDLE HandleOf(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_HANDLE_EOF:
      return 0;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// One ReadFile or WriteFile at an offset; the descriptor's position is restored, since
// ReadFile moves it even when it is told where to read.
template <typename Transfer>
ssize_t Positioned(int fd, size_t length, off_t offset, Transfer transfer) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  const __int64 kept = _lseeki64(fd, 0, SEEK_CUR);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD done = 0;
  const DWORD want = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
  const BOOL ok = transfer(handle, want, &done, &at);
  const DWORD error = ok ? 0 : GetLastError();
  if (kept >= 0) _lseeki64(fd, kept, SEEK_SET);
  if (!ok) {
    const int code = ErrnoOf(error);
    if (code == 0) return 0;  // at or beyond the end of the file
    errno = code;
    return -1;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t length, off_t offset) {
  return Positioned(fd, length, offset,
                    [buffer](HANDLE h, DWORD want, DWORD* done, OVERLAPPED* at) {
                      return ReadFile(h, buffer, want, done, at);
                    });
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset) {
  return Positioned(fd, length, offset,
                    [buffer](HANDLE h, DWORD want, DWORD* done, OVERLAPPED* at) {
                      return WriteFile(h, buffer, want, done, at);
                    });
}

extern "C" int fsync(int fd) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (FlushFileBuffers(handle)) return 0;
  const DWORD error = GetLastError();
  // A console or pipe has nothing to flush to a disk.
  if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) {
    errno = EINVAL;
    return -1;
  }
  errno = ErrnoOf(error);
  return -1;
}

extern "C" int fcntl(int fd, int command, ...) {
  if (HandleOf(fd) == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  (void)command;
  return 0;
}
