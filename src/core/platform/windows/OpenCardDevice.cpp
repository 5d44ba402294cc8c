#include "platform/OpenCardDevice.h"

#include <cerrno>

#include "platform/CardTargetPolicy.h"
#include "platform/FileSystemCalls.h"
#include "platform/windows/DrivePath.h"
#include "platform/windows/WindowsVolumeDevice.h"

namespace tk6200 {

OpenResult OpenCardDevice(const std::string& path, bool readWrite) {
  if (auto letter = DriveLetterOf(path)) {
    // Raw writes go to cards only, whoever asks: never to a fixed or system drive.
    if (readWrite && RefuseCardTarget(path)) return OpenResult{nullptr, EPERM};
    return OpenVolumeDevice(*letter, readWrite);
  }
  struct stat st {};
  if (StatPath(path, &st) != 0) return OpenResult{nullptr, errno};
  if (S_ISREG(st.st_mode)) return OpenImageDevice(path, readWrite);
  return OpenResult{nullptr, ENODEV};
}

// The volume lock takes a drive from its file system (FSCTL_LOCK_VOLUME, then the
// dismount); there is no mount to undo beforehand, and an image is never mounted.
int UnmountIfMounted(const std::string&) {
  return 0;
}

}  // namespace tk6200
