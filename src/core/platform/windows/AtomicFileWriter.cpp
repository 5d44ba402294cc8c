#include "platform/AtomicFileWriter.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "platform/FileSystemCalls.h"
#include "platform/windows/WideText.h"

namespace tk6200 {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

size_t LastSeparator(const std::string& path) {
  return path.find_last_of("\\/");
}

// Reserved device names (NUL, CON, COM1, ...) name a device in every folder and with any
// extension; the system may not even report them as existing.
bool IsDeviceName(const std::string& target) {
  const size_t slash = LastSeparator(target);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL") return true;
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
         name[3] >= '1' && name[3] <= '9';
}

// A name no other writer picks, in the target's folder: process, counter and a random part.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  const size_t slash = LastSeparator(target);
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(random() % 100000) + ".tmp";
}

int ErrnoOfMove(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) RemovePath(temporary_);
  temporary_.clear();
}

int AtomicFileWriter::Open() {
  Discard();
  if (target_.empty() || IsSeparator(target_.back())) return EISDIR;
  if (IsDeviceName(target_)) return EINVAL;
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(target_).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if (exists) {
    // Devices (NUL, COM1) answer as files too; only a disk file is replaced.
    struct stat st {};
    if (StatPath(target_, &st) == 0 && !S_ISREG(st.st_mode)) return EINVAL;
  }
  // A file the user made read-only stays protected, although the move could replace it.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target_);
    const int fd = OpenPath(name, O_WRONLY | O_CREAT | O_EXCL, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    fd_ = fd;
    temporary_ = std::move(name);
    return 0;
  }
  return EEXIST;
}

int AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
    const int n = ::_write(fd_, at, chunk);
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
  if (flush == Flush::kThisFile && ::fsync(fd_) != 0) error = errno;
  const int fd = fd_;
  fd_ = -1;
  if (::_close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target: the
    // exclusive rename that kKeep asks for. Write-through returns once the move is on disk.
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (existing == Existing::kReplace) flags |= MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(target_).c_str(), flags))
      error = ErrnoOfMove(GetLastError());
  }
  if (error != 0) {
    Discard();
    return error;
  }
  temporary_.clear();
  return 0;
}

// Windows has no flush of a whole volume for a user: every file flushes itself, and
// MOVEFILE_WRITE_THROUGH makes each rename durable.
int SyncFileSystemOf(const std::string&) {
  return ENOSYS;
}

bool CanSyncFileSystem() {
  return false;
}

void SyncFolder(const std::string&) {}

int WriteFileAtomically(const std::string& target, std::string_view content,
                        AtomicFileWriter::Existing existing) {
  AtomicFileWriter writer(target);
  if (int error = writer.Open(); error != 0) return error;
  if (int error = writer.Write(content); error != 0) return error;
  return writer.Commit(existing);
}

}  // namespace tk6200
