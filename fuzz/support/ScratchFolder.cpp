/*
 * Creates a uniquely named folder at construction, offers whole-file access by name inside it, and
 * deletes the tree at destruction. A name is simply appended to the folder's path, so it must be
 * relative. Unexpected failures while writing or reading end the process, while a file that cannot
 * be opened for reading just gives empty content.
 */
#include "support/ScratchFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tk6200::fuzz {
namespace {

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

std::string MakeFolder() {
  struct stat st {};
  std::string base = "/dev/shm";
  // The folder must exist and be writable; otherwise TMPDIR is used, and /tmp when that is unset
  // or empty.
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  }
  // The process id in the name lets scripts/fuzz.sh remove the folders of crashed runs.
  std::string pattern = base + "/tk6200-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) Die("scratch folder");
  return pattern;
}

}  // namespace

ScratchFolder::ScratchFolder() : path_(MakeFolder()) {}

ScratchFolder::~ScratchFolder() {
  // The error code overload reports a failed removal without throwing, which a destructor must not
  // do. An abort skips this destructor, so the folder then stays behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const uint8_t* data, std::size_t size) const {
  const int fd = ::open(File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("scratch file");
  std::size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked, so the loop goes on from what was done.
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Die("scratch file write");
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

std::vector<uint8_t> ScratchFolder::Read(const std::string& name) const {
  std::vector<uint8_t> bytes;
  const int fd = ::open(File(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  uint8_t buffer[65536];
  // Reads until end of file instead of asking for the size first; an interrupted call is repeated.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Die("scratch file read");
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

bool ScratchFolder::Exists(const std::string& name) const {
  return ::access(File(name).c_str(), F_OK) == 0;
}

// The result is ignored, so removing a file that does not exist does nothing.
void ScratchFolder::Remove(const std::string& name) const {
  ::unlink(File(name).c_str());
}

}  // namespace tk6200::fuzz
