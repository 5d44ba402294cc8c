// Put before every test source of the Windows build: the POSIX calls the tests use to make
// their fixtures. Those Windows cannot make (FIFOs, symbolic links, forks) fail with
// ENOSYS, and the tests that need them skip; the user is never root.
#pragma once

#include <stdlib.h>

#include <cerrno>

#ifdef __cplusplus
inline int geteuid() {
  return 1000;
}
inline int mkfifo(const char*, int) {
  errno = ENOSYS;
  return -1;
}
inline int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
inline int link(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}
inline int unsetenv(const char* name) {
  return _putenv_s(name, "");
}
#endif
