#include "platform/RemovableCardPaths.h"

#include <windows.h>

#include <vector>

#include "platform/windows/DrivePath.h"
#include "platform/windows/WideText.h"

namespace tk6200 {
namespace {

// Fixed disks, network shares and optical drives are never cards; removable drives, RAM
// disks and drives of unknown type are offered.
bool MayHoldCard(UINT type) {
  return type != DRIVE_NO_ROOT_DIR && type != DRIVE_FIXED && type != DRIVE_REMOTE &&
         type != DRIVE_CDROM;
}

}  // namespace

std::vector<std::string> RemovableCardPaths(const SystemRoots&) {
  std::vector<std::string> paths;
  std::vector<wchar_t> roots(512, L'\0');
  const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(roots.size() - 1), roots.data());
  if (length == 0 || length >= roots.size()) return paths;
  for (const wchar_t* root = roots.data(); *root != L'\0'; root += wcslen(root) + 1) {
    const std::string text = Utf8FromWide(root);
    if (text.size() < 2 || !MayHoldCard(GetDriveTypeW(root))) continue;
    // The operations take the drive name: letter and colon.
    paths.push_back(text.substr(0, 2));
  }
  return paths;
}

}  // namespace tk6200
