#pragma once

#include <sys/stat.h>

#include <string>

namespace tk6200 {

// The system's file calls for a path held as UTF-8 text: the C library's own on Linux,
// the wide-character calls on Windows, where the narrow ones would read the path in the
// local code page and miss every name outside it. Results as the POSIX calls give them:
// a descriptor or 0, else -1 with errno set.

// open(2) with the given flags (O_BINARY is implied on Windows).
int OpenPath(const std::string& path, int flags, int mode = 0666);
// stat(2): links followed.
int StatPath(const std::string& path, struct stat* st);
// lstat(2): a symbolic link describes itself (Windows has none that we make: as StatPath).
int LinkStatPath(const std::string& path, struct stat* st);
// access(2); X_OK on Windows asks for nothing more than existence.
int AccessPath(const std::string& path, int mode);
// unlink(2).
int RemovePath(const std::string& path);

// Whether two paths, or an open file and a path, name the same file (device and inode;
// on Windows volume serial number and file index). False when one cannot be looked at.
bool IsSameFile(const std::string& a, const std::string& b);
bool IsSameFile(int fd, const std::string& path);

// The target descriptor's file gets the access and modification times of the source's;
// false when the system refuses (which callers may take as no failure).
bool CopyFileTimes(int sourceFd, int targetFd);

// The folder for temporary files with a separator at its end: $TMPDIR, else /tmp; on
// Windows the folder GetTempPathW names.
std::string TemporaryFolder();

// The separator of path components that the system writes ('/' or '\\').
char PathSeparator();

}  // namespace tk6200
