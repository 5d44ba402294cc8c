#include "app/StatusLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace tk6200 {
namespace {

// The program may run as root in a shared temporary folder: never follow a link
// planted there, and write only into a plain file.
std::FILE* OpenLogFileSafely(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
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
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder + "TK6200_util.txt";
}

StatusLogCls::StatusLogCls(StatusPane* pane) : StatusLogCls(pane, nullptr) {}

StatusLogCls::StatusLogCls(StatusPane* pane, std::FILE* file) : pane_(pane) {
  if (file != nullptr) {
    file_ = file;
    ownsFile_ = false;
  } else {
    file_ = OpenLogFileSafely(LogFilePath());
    ownsFile_ = true;
  }
}

StatusLogCls::~StatusLogCls() { CloseLogFile(); }

void StatusLogCls::CloseLogFile() {
  if (ownsFile_ && file_ != nullptr) {
    ownsFile_ = false;
    std::fclose(file_);
    file_ = nullptr;
  }
}

void StatusLogCls::WriteFileText(std::string_view text) {
  if (file_ == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushed per line so that the log tells how far an operation came, even if the
  // program is stopped in the middle of it.
  std::fflush(file_);
}

void StatusLogCls::WritePaneText(std::string_view text) {
  if (pane_ != nullptr) pane_->Append(text);
}

void StatusLogCls::WriteLine(const char* text) {
  std::string_view line(text != nullptr ? text : "");
  if (file_ != nullptr) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  WritePaneText(line);
}

void StatusLogCls::WriteLine(std::string text) {
  if (text.empty() || text.front() != '\n') text.insert(text.begin(), '\n');
  WriteLine(text.c_str());
}

std::string TimeOfDayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return buffer;
}

std::string IntText(int value) { return std::to_string(value); }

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

namespace frmk {
namespace {

constexpr const char* kFormError = "Error in frmk::Form";
constexpr int kLongestText = 8191;

// Short texts come from a stack buffer; longer ones are formatted once more into a
// buffer of their own size, cut at the longest text the logger takes.
bool FormatInto(std::string& out, const char* format, va_list args) {
  char small[128];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return false;
  if (needed < static_cast<int>(sizeof small)) {
    out.assign(small, static_cast<size_t>(needed));
    return true;
  }
  int kept = needed > kLongestText ? kLongestText : needed;
  std::vector<char> big(static_cast<size_t>(kept) + 1);
  va_copy(copy, args);
  int again = std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  if (again < 0) return false;
  out.assign(big.data(), static_cast<size_t>(kept));
  return true;
}

}  // namespace

std::string Form(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  bool ok = FormatInto(text, format, args);
  va_end(args);
  return ok ? text : std::string(kFormError);
}

void Form(tk6200::StatusLogCls& log, const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  bool ok = FormatInto(text, format, args);
  va_end(args);
  if (!ok) {
    log.WriteFileText(std::string(kFormError) + "\n");
    log.WritePaneText(kFormError);
    return;
  }
  if (text.empty() || text.front() != '\n') {
    log.WriteFileText("\n\n");
    log.WritePaneText("\n");
  }
  log.WriteLine(text.c_str());
}

}  // namespace frmk
