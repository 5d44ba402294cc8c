#include "app/OperationLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/FileSystemCalls.h"

namespace tk6200 {
namespace {

// Whether an opened log file is ours alone: a plain file with one name, owned by us. A
// hard link planted in a shared temporary folder has a second name (the file it stands
// for); one that another user made may name a file we must not touch.
bool IsOwnPlainFile(const struct stat& st) {
#ifdef _WIN32
  return S_ISREG(st.st_mode);
#else
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
#endif
}

// A log file that is not ours alone is never written: a new one is made beside it and
// renamed over its name, which leaves the file behind the name untouched. -1 when that
// fails too (the pane still gets every line).
int ReplaceLogFile(const std::string& path) {
  const std::string fresh = path + "." + std::to_string(::getpid()) + ".new";
  int fd = OpenPath(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (std::rename(fresh.c_str(), path.c_str()) != 0) {
    ::close(fd);
    RemovePath(fresh);
    return -1;
  }
  return fd;
}

// The program may run as root in a shared temporary folder: never follow a link
// planted there, and write only into a plain file of our own.
std::FILE* OpenLogFileSafely(const std::string& path) {
  int fd = OpenPath(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (!IsOwnPlainFile(st)) {
    ::close(fd);
    fd = ReplaceLogFile(path);
    if (fd < 0) return nullptr;
  } else if (::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace

std::string LogFilePath() {
  return TemporaryFolder() + "TK6200_util.txt";
}

OperationLog::OperationLog(StatusPane* pane) : OperationLog(pane, nullptr) {}

OperationLog::OperationLog(StatusPane* pane, std::FILE* file) : pane_(pane) {
  if (file != nullptr) {
    file_ = file;
    ownsFile_ = false;
  } else {
    file_ = OpenLogFileSafely(LogFilePath());
    ownsFile_ = true;
  }
}

OperationLog::~OperationLog() {
  CloseLogFile();
}

void OperationLog::CloseLogFile() {
  if (ownsFile_ && file_ != nullptr) {
    ownsFile_ = false;
    std::fclose(file_);
    file_ = nullptr;
  }
}

void OperationLog::WriteFileText(std::string_view text) {
  if (file_ == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushed per line so that the log tells how far an operation came, even if the
  // program is stopped in the middle of it.
  std::fflush(file_);
}

void OperationLog::WritePaneText(std::string_view text) {
  if (pane_ != nullptr) pane_->Append(text);
}

void OperationLog::WriteLine(std::string_view line) {
  if (file_ != nullptr) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  WritePaneText(line);
}

void OperationLog::WriteLineOnNewLine(std::string text) {
  if (text.empty() || text.front() != '\n') text.insert(text.begin(), '\n');
  WriteLine(text);
}

std::string TimeOfDayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

std::string IntText(int value) {
  return std::to_string(value);
}

int EnvIntOrDefault(const char* name, int defaultValue) {
  const char* raw = std::getenv(name);
  // The value is read into a buffer of 120 bytes: one that does not fit counts as unset.
  if (raw == nullptr || *raw == '\0' || std::string_view(raw).size() >= 120) return defaultValue;
  const char* p = raw;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 89999) return defaultValue;  // also keeps long digit runs from overflowing
  }
  if (negative) value = -value;
  if (value < 1 || value > 89999) return defaultValue;
  return static_cast<int>(value);
}

}  // namespace tk6200
