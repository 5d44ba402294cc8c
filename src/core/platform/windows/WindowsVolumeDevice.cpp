#include "platform/windows/WindowsVolumeDevice.h"

#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/windows/DrivePath.h"
#include "platform/windows/SystemError.h"

namespace tk6200 {
namespace {

// Large enough that a whole FAT goes through in a few calls when it must be bounced.
constexpr size_t kBounceBytes = 1 << 20;
// The largest single transfer asked of the system.
constexpr DWORD kMaxTransfer = 1u << 30;

struct VirtualFreeDeleter {
  void operator()(char* p) const { VirtualFree(p, 0, MEM_RELEASE); }
};
// Page-aligned, which is aligned for every sector size.
using PageBuffer = std::unique_ptr<char, VirtualFreeDeleter>;

PageBuffer AllocatePages(size_t size) {
  return PageBuffer(
      static_cast<char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The last resort for the volume's length: the first 512-byte sector that cannot be read,
// found by doubling and then halving (about 2 log2(sectors) reads). -1 when not even the
// first sector reads, or the end lies beyond 2 TiB (no card is that large).
int64_t VolumeSizeByReading(HANDLE handle) {
  constexpr uint64_t kSector = 512;
  PageBuffer buffer = AllocatePages(kSector);
  if (!buffer) return -1;
  auto readable = [&](uint64_t sector) {
    OVERLAPPED at = At(sector * kSector);
    DWORD got = 0;
    return ReadFile(handle, buffer.get(), kSector, &got, &at) && got == kSector;
  };
  if (!readable(0)) return -1;
  uint64_t low = 0;  // readable
  uint64_t high = 1;
  while (readable(high)) {
    low = high;
    high *= 2;
    if (high > (uint64_t{1} << 32)) return -1;
  }
  while (high - low > 1) {
    const uint64_t middle = low + (high - low) / 2;
    (readable(middle) ? low : high) = middle;
  }
  return static_cast<int64_t>((low + 1) * kSector);
}

// The volume's length: the volume's own answer, else the disk geometry's, else the end
// of the device, else the end found by reading (drivers differ in what they answer; Wine
// over a Linux block device may answer none of the calls). -1 when nothing tells.
int64_t VolumeSize(HANDLE handle) {
  DWORD returned = 0;
  GET_LENGTH_INFORMATION length{};
  if (DeviceIoControl(handle, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length,
                      &returned, nullptr) &&
      length.Length.QuadPart > 0)
    return length.Length.QuadPart;
  DISK_GEOMETRY_EX geometry{};
  if (DeviceIoControl(handle, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry,
                      sizeof geometry, &returned, nullptr) &&
      geometry.DiskSize.QuadPart > 0)
    return geometry.DiskSize.QuadPart;
  LARGE_INTEGER end{};
  if (SetFilePointerEx(handle, LARGE_INTEGER{}, &end, FILE_END) && end.QuadPart > 0)
    return end.QuadPart;
  return VolumeSizeByReading(handle);
}

bool IsPowerOfTwo(uint64_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

}  // namespace

WindowsVolumeDevice::WindowsVolumeDevice(HANDLE handle, uint64_t size, uint32_t sectorBytes)
    : handle_(handle), size_(size), sectorBytes_(sectorBytes) {}

WindowsVolumeDevice::~WindowsVolumeDevice() {
  WindowsVolumeDevice::Close();
}

int WindowsVolumeDevice::Control(DWORD code) {
  if (handle_ == INVALID_HANDLE_VALUE) return EBADF;
  DWORD returned = 0;
  if (DeviceIoControl(handle_, code, nullptr, 0, nullptr, 0, &returned, nullptr)) return 0;
  return LastSystemErrno();
}

int WindowsVolumeDevice::Lock() {
  return Control(FSCTL_LOCK_VOLUME);
}

int WindowsVolumeDevice::Unlock() {
  return Control(FSCTL_UNLOCK_VOLUME);
}

int WindowsVolumeDevice::Dismount() {
  return Control(FSCTL_DISMOUNT_VOLUME);
}

int WindowsVolumeDevice::Eject() {
  if (handle_ == INVALID_HANDLE_VALUE) return EBADF;
  // A reader may hold the medium in; let it go first, whatever the answer.
  PREVENT_MEDIA_REMOVAL allow{};
  allow.PreventMediaRemoval = FALSE;
  DWORD returned = 0;
  DeviceIoControl(handle_, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow, nullptr, 0, &returned,
                  nullptr);
  return Control(IOCTL_STORAGE_EJECT_MEDIA);
}

int WindowsVolumeDevice::Flush() {
  if (handle_ == INVALID_HANDLE_VALUE) return EBADF;
  return FlushFileBuffers(handle_) ? 0 : LastSystemErrno();
}

bool WindowsVolumeDevice::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  const BOOL closed = CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  return closed != 0;
}

int WindowsVolumeDevice::Seek(int64_t offset) {
  if (handle_ == INVALID_HANDLE_VALUE) return EBADF;
  if (offset < 0) return EINVAL;
  position_ = static_cast<uint64_t>(offset);
  return 0;
}

bool WindowsVolumeDevice::Aligned(const void* buffer, size_t length, uint64_t offset) const {
  const uint64_t mask = sectorBytes_ - 1;
  return (reinterpret_cast<uintptr_t>(buffer) & mask) == 0 && (length & mask) == 0 &&
         (offset & mask) == 0;
}

int WindowsVolumeDevice::ReadDirect(char* out, size_t length, uint64_t offset, size_t* done) {
  *done = 0;
  while (*done < length) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(length - *done, kMaxTransfer));
    OVERLAPPED at = At(offset + *done);
    DWORD got = 0;
    if (!ReadFile(handle_, out + *done, want, &got, &at)) return LastSystemErrno();
    if (got == 0) return EIO;  // beyond the end of the volume
    *done += got;
  }
  return 0;
}

int WindowsVolumeDevice::WriteDirect(const char* in, size_t length, uint64_t offset, size_t* done) {
  *done = 0;
  while (*done < length) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(length - *done, kMaxTransfer));
    OVERLAPPED at = At(offset + *done);
    DWORD put = 0;
    if (!WriteFile(handle_, in + *done, want, &put, &at)) return LastSystemErrno();
    if (put == 0) return EIO;  // no progress: never spin on it
    *done += put;
  }
  return 0;
}

// One of out (a read) or in (a write) is given. The transfer goes window by window
// through the bounce buffer; a write reads the sectors it covers only in part first.
int WindowsVolumeDevice::Bounce(char* out, const char* in, size_t length, size_t* done) {
  const uint64_t sector = sectorBytes_;
  const size_t bounceSize = std::max<size_t>(kBounceBytes, sectorBytes_);
  PageBuffer bounce = AllocatePages(bounceSize);
  if (!bounce) return ENOMEM;
  uint64_t pos = position_;
  while (*done < length) {
    const uint64_t start = pos / sector * sector;
    const size_t head = static_cast<size_t>(pos - start);
    const size_t wanted = length - *done;
    const size_t span = static_cast<size_t>(
        std::min<uint64_t>((head + wanted + sector - 1) / sector * sector, bounceSize));
    const size_t take = std::min(span - head, wanted);
    size_t moved = 0;
    if (out != nullptr) {
      int rc = ReadDirect(bounce.get(), span, start, &moved);
      const size_t usable = moved > head ? std::min(moved - head, take) : 0;
      std::memcpy(out + *done, bounce.get() + head, usable);
      *done += usable;
      pos += usable;
      if (usable < take) return rc != 0 ? rc : EIO;
      continue;
    }
    if (head != 0) {
      if (int rc = ReadDirect(bounce.get(), sector, start, &moved); rc != 0) return rc;
    }
    const size_t tailStart = span - sector;
    if (head + take < span && (head == 0 || tailStart != 0)) {
      if (int rc = ReadDirect(bounce.get() + tailStart, sector, start + tailStart, &moved); rc != 0)
        return rc;
    }
    std::memcpy(bounce.get() + head, in + *done, take);
    int rc = WriteDirect(bounce.get(), span, start, &moved);
    const size_t usable = moved > head ? std::min(moved - head, take) : 0;
    *done += usable;
    pos += usable;
    if (rc != 0) return rc;
  }
  return 0;
}

int WindowsVolumeDevice::Read(void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (handle_ == INVALID_HANDLE_VALUE) return EBADF;
  auto* out = static_cast<char*>(buffer);
  const int rc = Aligned(buffer, length, position_) ? ReadDirect(out, length, position_, done)
                                                    : Bounce(out, nullptr, length, done);
  position_ += *done;
  return rc;
}

int WindowsVolumeDevice::Write(const void* buffer, size_t length, size_t* done) {
  *done = 0;
  if (handle_ == INVALID_HANDLE_VALUE) return EBADF;
  // Nothing is written past the end of the volume, not even a part of the transfer.
  if (position_ > size_ || length > size_ - position_) return ENOSPC;
  const auto* in = static_cast<const char*>(buffer);
  const int rc = Aligned(buffer, length, position_) ? WriteDirect(in, length, position_, done)
                                                    : Bounce(nullptr, in, length, done);
  position_ += *done;
  return rc;
}

OpenResult OpenVolumeDevice(char letter, bool readWrite) {
  OpenResult result;
  const DWORD access = GENERIC_READ | (readWrite ? GENERIC_WRITE : 0);
  HANDLE handle = CreateFileW(VolumeDevicePath(letter).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    result.error = LastSystemErrno();
    return result;
  }
  DWORD returned = 0;
  const int64_t size = VolumeSize(handle);
  if (size < 0) {
    result.error = LastSystemErrno();
    CloseHandle(handle);
    return result;
  }
  uint32_t sectorBytes = 512;
  DISK_GEOMETRY geometry{};
  if (DeviceIoControl(handle, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry,
                      &returned, nullptr) &&
      IsPowerOfTwo(geometry.BytesPerSector) && geometry.BytesPerSector <= 65536)
    sectorBytes = geometry.BytesPerSector;
  result.device =
      std::make_unique<WindowsVolumeDevice>(handle, static_cast<uint64_t>(size), sectorBytes);
  return result;
}

}  // namespace tk6200
