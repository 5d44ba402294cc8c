/*
 * Passes paths straight to the POSIX calls and hands back their raw results: a failure is -1 with
 * the reason still in errno, so callers must read errno before calling anything else. The
 * comparisons and the time copy fold a failure into false instead.
 */
#include "platform/FileSystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tk6200 {

int OpenPath(const std::string& path, int flags, int mode) {
  return ::open(path.c_str(), flags, mode);
}

int StatPath(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st);
}

int LinkStatPath(const std::string& path, struct stat* st) {
  return ::lstat(path.c_str(), st);
}

int AccessPath(const std::string& path, int mode) {
  return ::access(path.c_str(), mode);
}

int RemovePath(const std::string& path) {
  return ::unlink(path.c_str());
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Inode numbers repeat across file systems, so the device must match too. stat follows links: a
  // link equals its target.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsSameFile(int fd, const std::string& path) {
  struct stat first {};
  struct stat second {};
  return ::fstat(fd, &first) == 0 && ::stat(path.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CopyFileTimes(int sourceFd, int targetFd) {
  struct stat st {};
  if (::fstat(sourceFd, &st) != 0) return false;
  // futimens expects the access time first, then the modification time.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::futimens(targetFd, times) == 0;
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps back() valid below.
  std::string folder = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

char PathSeparator() {
  return '/';
}

}  // namespace tk6200
