#include "platform/CardTargetPolicy.h"

#include <windows.h>

#include "platform/FileSystemCalls.h"
#include "platform/windows/DrivePath.h"

namespace tk6200 {
namespace {

// The drive Windows runs from.
char SystemDriveLetter() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
  if (length < 2 || folder[1] != L':') return 'C';
  const wchar_t letter = folder[0];
  return static_cast<char>(letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter);
}

}  // namespace

std::optional<std::string> RefuseCardTarget(const std::string& path, const SystemRoots&) {
  if (auto letter = DriveLetterOf(path)) {
    if (*letter == SystemDriveLetter())
      return path + " holds the system's file system: it is never used as a memory card.";
    if (GetDriveTypeW(DriveRoot(*letter).c_str()) != DRIVE_REMOVABLE)
      return path +
             " is not a removable drive: only memory cards in a card reader and card image "
             "files are written to.";
    return std::nullopt;
  }
  struct stat st {};
  if (StatPath(path, &st) != 0) return std::nullopt;
  if (S_ISREG(st.st_mode)) return std::nullopt;
  return path + " is neither a card image file nor a drive.";
}

}  // namespace tk6200
