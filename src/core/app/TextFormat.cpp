#include "app/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tk6200 {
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

std::string FormatText(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  bool ok = FormatInto(text, format, args);
  va_end(args);
  return ok ? text : std::string(kFormError);
}

void LogFormatted(OperationLog& log, const char* format, ...) {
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
  log.WriteLine(text);
}

}  // namespace tk6200
