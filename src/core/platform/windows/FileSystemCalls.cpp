#include "platform/FileSystemCalls.h"

#include <windows.h>

#include <cerrno>

#include "platform/windows/WideText.h"

namespace tk6200 {

int OpenPath(const std::string& path, int flags, int mode) {
  // Without share-delete a file we read could not be replaced by another program's
  // rename; the C library's open asks for read and write sharing, which is what we want.
  return ::_wopen(WideFromUtf8(path).c_str(), flags | O_BINARY, mode);
}

int StatPath(const std::string& path, struct stat* st) {
  std::wstring wide = WideFromUtf8(path);
  // The C library refuses a folder named with a separator at its end; the system does not.
  while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/') &&
         !(wide.size() == 3 && wide[1] == L':'))
    wide.pop_back();
  return ::_wstat64(wide.c_str(), st);
}

int LinkStatPath(const std::string& path, struct stat* st) {
  return StatPath(path, st);
}

int AccessPath(const std::string& path, int mode) {
  return ::_waccess(WideFromUtf8(path).c_str(), mode & (R_OK | W_OK));
}

int RemovePath(const std::string& path) {
  return ::_wunlink(WideFromUtf8(path).c_str());
}

namespace {

bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, info) != 0;
}

bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Neither access nor a lock is taken: only the file's identity is asked for.
  HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool ok = IdentityOf(handle, info);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return ok;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return IdentityOf(a, &first) && IdentityOf(b, &second) && SameIdentity(first, second);
}

bool IsSameFile(int fd, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &first) &&
         IdentityOf(path, &second) && SameIdentity(first, second);
}

bool CopyFileTimes(int sourceFd, int targetFd) {
  auto source = reinterpret_cast<HANDLE>(_get_osfhandle(sourceFd));
  auto target = reinterpret_cast<HANDLE>(_get_osfhandle(targetFd));
  FILETIME created{}, accessed{}, written{};
  if (source == INVALID_HANDLE_VALUE || target == INVALID_HANDLE_VALUE ||
      !GetFileTime(source, &created, &accessed, &written))
    return false;
  return SetFileTime(target, nullptr, &accessed, &written) != 0;
}

std::string TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  std::string folder = length > 0 && length <= MAX_PATH + 1 ? Utf8FromWide(buffer) : "C:\\";
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

char PathSeparator() {
  return '\\';
}

}  // namespace tk6200
