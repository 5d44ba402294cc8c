#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace tk6200 {
namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link stands for the file it points to: the new content goes there, and the
// link stays.
std::string ResolvedTarget(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char* real = ::realpath(target.c_str(), nullptr);
  if (real == nullptr) return target;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

// A name no other writer picks: process, counter and a random part.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  const std::string folder = FolderOf(target);
  return (folder == "/" ? "" : folder) + "/." + NameOf(target) + "." + std::to_string(::getpid()) +
         "-" + std::to_string(counter++) + "-" + std::to_string(random() % 100000) + ".tmp";
}

int RenameKeeping(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No exclusive rename here: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Only makes the rename durable sooner; the data is already safe either way.
  (void)::fsync(fd);
  ::close(fd);
}

int SyncFileSystemOf(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

bool CanSyncFileSystem() {
  return true;
}

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(ResolvedTarget(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

int AtomicFileWriter::Open() {
  Discard();
  if (target_.empty() || target_.back() == '/') return EISDIR;
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return EISDIR;
  if (exists && !S_ISREG(existing.st_mode)) return EINVAL;
  // A file the user made read-only stays protected, although the rename could replace it.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return errno;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target_);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    fd_ = fd;
    temporary_ = std::move(name);
    // The new content keeps the old file's permissions.
    if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
    return 0;
  }
  return EEXIST;
}

int AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int AtomicFileWriter::Commit(Existing existing, Flush flush) {
  if (fd_ < 0) return EBADF;
  int error = 0;
  if (flush == Flush::kThisFile && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
    error = errno;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (existing == Existing::kKeep)
      error = RenameKeeping(temporary_, target_);
    else if (::rename(temporary_.c_str(), target_.c_str()) != 0)
      error = errno;
  }
  if (error != 0) {
    Discard();
    return error;
  }
  temporary_.clear();
  if (flush == Flush::kThisFile) SyncFolder(FolderOf(target_));
  return 0;
}

int WriteFileAtomically(const std::string& target, std::string_view content,
                        AtomicFileWriter::Existing existing) {
  AtomicFileWriter writer(target);
  if (int error = writer.Open(); error != 0) return error;
  if (int error = writer.Write(content); error != 0) return error;
  return writer.Commit(existing);
}

}  // namespace tk6200
