#include "platform/FileCopy.h"

#include <windows.h>

#include <cerrno>

#include "platform/FileSystemCalls.h"
#include "platform/windows/SystemError.h"
#include "platform/windows/WideText.h"

namespace tk6200 {

int CopyHostFile(const std::string& source, const std::string& target, bool overwrite) {
  const std::wstring from = WideFromUtf8(source);
  const std::wstring to = WideFromUtf8(target);
  const DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastSystemErrno();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if (overwrite && IsSameFile(source, target))
    return EINVAL;  // replacing it would destroy the source
  // CopyFileW keeps the source's times and removes a target it created when it fails.
  if (CopyFileW(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE)) return 0;
  return LastSystemErrno();
}

}  // namespace tk6200
