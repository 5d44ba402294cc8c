#include "platform/windows/SystemError.h"

#include <windows.h>

#include <cerrno>

#include "platform/SystemErrorCode.h"

namespace tk6200 {
namespace {

struct Pair {
  DWORD code;
  int error;
};

// Ordered so that the first code of an errno value is the one shown when no call of this
// thread left a code behind.
constexpr Pair kPairs[] = {
    {ERROR_ACCESS_DENIED, EACCES},     {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},     {ERROR_BUSY, EBUSY},
    {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},     {ERROR_NOT_READY, ENXIO},
    {ERROR_NO_MEDIA_IN_DRIVE, ENXIO},  {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_INVALID_PARAMETER, EINVAL}, {ERROR_INVALID_FUNCTION, ENOSYS},
    {ERROR_NOT_SUPPORTED, ENOSYS},     {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_DISK_FULL, ENOSPC},         {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_SECTOR_NOT_FOUND, EIO},     {ERROR_CRC, EIO},
    {ERROR_GEN_FAILURE, EIO},          {ERROR_IO_DEVICE, EIO},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_FILE_EXISTS, EEXIST},       {ERROR_ALREADY_EXISTS, EEXIST},
};

thread_local DWORD lastCode = 0;
thread_local int lastErrno = 0;

}  // namespace

int ErrnoFromSystemError(unsigned long error) {
  int mapped = EIO;
  for (const Pair& pair : kPairs) {
    if (pair.code == error) {
      mapped = pair.error;
      break;
    }
  }
  lastCode = error;
  lastErrno = mapped;
  return mapped;
}

int KeepSystemError(unsigned long code, int error) {
  lastCode = code;
  lastErrno = error;
  return error;
}

int LastSystemErrno() {
  return ErrnoFromSystemError(GetLastError());
}

unsigned SystemErrorCode(int error) {
  if (error == lastErrno && lastCode != 0) return lastCode;
  for (const Pair& pair : kPairs)
    if (pair.error == error) return pair.code;
  return static_cast<unsigned>(error);
}

}  // namespace tk6200
