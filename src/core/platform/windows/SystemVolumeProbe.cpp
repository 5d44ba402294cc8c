#include "platform/SystemVolumeProbe.h"

#include <windows.h>
#include <winioctl.h>

#include <array>

#include "platform/FileSystemCalls.h"
#include "platform/windows/DrivePath.h"
#include "platform/windows/WideText.h"

namespace tk6200 {
namespace {

std::optional<VolumeIdentity> ProbeDrive(char letter) {
  // No dialog box asks for a disk when the drive is empty.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::array<wchar_t, MAX_PATH + 1> label{};
  std::array<wchar_t, MAX_PATH + 1> fileSystem{};
  const BOOL ok = GetVolumeInformationW(DriveRoot(letter).c_str(), label.data(),
                                        static_cast<DWORD>(label.size()), nullptr, nullptr, nullptr,
                                        fileSystem.data(), static_cast<DWORD>(fileSystem.size()));
  SetErrorMode(oldMode);
  if (!ok) return std::nullopt;
  return VolumeIdentity{Utf8FromWide(label.data()), Utf8FromWide(fileSystem.data())};
}

}  // namespace

std::optional<VolumeIdentity> SystemVolumeIdentity(const std::string& path) {
  if (auto letter = DriveLetterOf(path)) return ProbeDrive(*letter).value_or(VolumeIdentity{});
  return std::nullopt;  // an image: its boot sector tells
}

std::optional<std::array<uint8_t, 512>> ReadFirstSector(const std::string& path) {
  const int fd = OpenPath(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::array<uint8_t, 512> sector{};
  const ssize_t n = ::pread(fd, sector.data(), sector.size(), 0);
  ::_close(fd);
  if (n != static_cast<ssize_t>(sector.size())) return std::nullopt;
  return sector;
}

uint32_t PartitionStartSector(const std::string& path) {
  auto letter = DriveLetterOf(path);
  if (!letter) return 0;
  // No access rights are needed to ask a volume where it lies.
  HANDLE volume =
      CreateFileW(VolumeDevicePath(*letter).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return 0;
  PARTITION_INFORMATION_EX partition{};
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(volume, IOCTL_DISK_GET_PARTITION_INFO_EX, nullptr, 0, &partition,
                                  sizeof partition, &returned, nullptr);
  CloseHandle(volume);
  if (!ok || partition.StartingOffset.QuadPart < 0) return 0;
  const uint64_t start = static_cast<uint64_t>(partition.StartingOffset.QuadPart) / 512;
  return start > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(start);
}

}  // namespace tk6200
