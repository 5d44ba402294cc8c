// Put before every source of the Windows build (see cmake/Windows.cmake): the POSIX names
// that the shared code uses on descriptors and that the Windows C library lacks. Calls that
// take a path are not here: they go through platform/FileSystemCalls.h, which speaks UTF-8.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <cstddef>
#include <cstdint>
#else
#include <stddef.h>
#include <stdint.h>
#endif

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Flags without a meaning here: descriptors are never inherited by the programs we start,
// there are no terminals, FIFOs or symbolic links to refuse on open.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef S_ISBLK
#define S_ISBLK(mode) 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) 0
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) (((mode)&S_IFMT) == _S_IFIFO)
#endif
// Seeking to data or holes is refused (EINVAL): every byte counts as data.
#ifndef SEEK_DATA
#define SEEK_DATA 3
#endif
#ifndef SEEK_HOLE
#define SEEK_HOLE 4
#endif
#ifndef F_GETFL
#define F_GETFL 3
#endif
#ifndef F_SETFL
#define F_SETFL 4
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Positioned transfers; the descriptor's own position is kept as it was.
ssize_t pread(int fd, void* buffer, size_t length, off_t offset);
ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset);
// Written data to the disk.
int fsync(int fd);
// Descriptor flags: F_GETFL answers 0, F_SETFL does nothing.
int fcntl(int fd, int command, ...);

#ifdef __cplusplus
}

// No copy inside the kernel: callers copy by reading and writing.
inline ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

// Starting the disk's writing early is only a hint; the flush that follows does the work.
#ifndef SYNC_FILE_RANGE_WRITE
#define SYNC_FILE_RANGE_WRITE 2
#endif
inline int sync_file_range(int, off_t, off_t, unsigned) {
  return 0;
}

// The C library counts bytes in unsigned int; a larger count moves what one call can,
// which callers that loop until done take as a short transfer.
inline ssize_t read(int fd, void* buffer, size_t length) {
  return ::_read(fd, buffer, length > 0x40000000u ? 0x40000000u : static_cast<unsigned>(length));
}
inline ssize_t write(int fd, const void* buffer, size_t length) {
  return ::_write(fd, buffer, length > 0x40000000u ? 0x40000000u : static_cast<unsigned>(length));
}
#endif
