#include "platform/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>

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

// What marks our temporary files: ".NAME.tk6200-PID-COUNTER-RANDOM.tmp".
constexpr char kTemporaryMark[] = ".tk6200-";
constexpr char kTemporaryEnd[] = ".tmp";

// A name no other writer picks: process, counter and a random part.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  const std::string folder = FolderOf(target);
  return (folder == "/" ? "" : folder) + "/." + NameOf(target) + kTemporaryMark +
         std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() % 100000) + kTemporaryEnd;
}

// The process that made a temporary file of ours, from its name; 0 for any other name.
pid_t TemporaryOwner(const std::string& name) {
  const size_t end = sizeof kTemporaryEnd - 1;
  if (name.size() < 2 || name[0] != '.' || name.size() <= end ||
      name.compare(name.size() - end, end, kTemporaryEnd) != 0)
    return 0;
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark == 0) return 0;
  // PID-COUNTER-RANDOM: three runs of digits.
  const std::string numbers = name.substr(mark + sizeof kTemporaryMark - 1,
                                          name.size() - end - mark - (sizeof kTemporaryMark - 1));
  long long pid = 0;
  int runs = 0;
  bool inRun = false;
  for (char c : numbers) {
    if (c >= '0' && c <= '9') {
      if (!inRun) ++runs;
      inRun = true;
      if (runs == 1 && (pid = pid * 10 + (c - '0')) > INT_MAX) return 0;
    } else if (c == '-' && inRun) {
      inRun = false;
    } else {
      return 0;
    }
  }
  return runs == 3 && inRun && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Temporary files of writers that were killed (SIGKILL, a power cut) stay behind: the
// first writer of a later run into the same folder removes those whose process is gone.
// Each folder is looked through once per process.
void RemoveLeftovers(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!swept.insert(folder).second) return;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t owner = TemporaryOwner(name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // its writer may still run
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      (void)::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

// The temporary files being written, for the signal handler: SIGINT, SIGTERM and SIGHUP
// remove them before the process ends as the signal asks. A slot holds a name made with
// strdup; the handler only reads the slots and calls unlink.
constexpr size_t kLiveSlots = 1024;
std::atomic<char*> liveTemporaries[kLiveSlots];
struct sigaction previousActions[3];
constexpr int kCleanedSignals[3] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTemporariesAndEnd(int signal) {
  for (auto& slot : liveTemporaries) {
    if (char* name = slot.load(std::memory_order_acquire)) ::unlink(name);
  }
  for (size_t i = 0; i < 3; ++i) {
    if (kCleanedSignals[i] != signal) continue;
    const struct sigaction& before = previousActions[i];
    if (before.sa_handler == SIG_IGN) return;
    if (before.sa_handler != SIG_DFL && (before.sa_flags & SA_SIGINFO) == 0) {
      ::sigaction(signal, &before, nullptr);
      before.sa_handler(signal);
      return;
    }
  }
  // The signal's own ending: as if no handler had been there.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < 3; ++i) {
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndEnd;
      ::sigemptyset(&action.sa_mask);
      for (int other : kCleanedSignals) ::sigaddset(&action.sa_mask, other);
      ::sigaction(kCleanedSignals[i], nullptr, &previousActions[i]);
      // A signal the program ignores (nohup) stays ignored.
      if (previousActions[i].sa_handler == SIG_IGN) continue;
      ::sigaction(kCleanedSignals[i], &action, nullptr);
    }
  });
}

// The slot of a live temporary file, or -1 when all are taken (the next run then finds
// the file, should the process be stopped).
int RegisterTemporary(const std::string& name) {
  InstallSignalCleanup();
  char* copy = ::strdup(name.c_str());
  if (copy == nullptr) return -1;
  for (size_t i = 0; i < kLiveSlots; ++i) {
    char* expected = nullptr;
    if (liveTemporaries[i].compare_exchange_strong(expected, copy, std::memory_order_acq_rel))
      return static_cast<int>(i);
  }
  std::free(copy);
  return -1;
}

void UnregisterTemporary(int slot) {
  if (slot < 0) return;
  std::free(liveTemporaries[slot].exchange(nullptr, std::memory_order_acq_rel));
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
  UnregisterTemporary(slot_);
  slot_ = -1;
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
  RemoveLeftovers(FolderOf(target_));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target_);
    // Known to the signal handler before it exists, so that no stop leaves it behind.
    const int slot = RegisterTemporary(name);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      const int error = errno;
      UnregisterTemporary(slot);
      if (error == EEXIST) continue;
      return error;
    }
    fd_ = fd;
    slot_ = slot;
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
  UnregisterTemporary(slot_);
  slot_ = -1;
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
