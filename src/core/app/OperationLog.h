#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/StatusPane.h"

namespace tk6200 {

// The temporary folder ($TMPDIR, else /tmp; on Windows the one GetTempPath names) joined
// with the log file name.
std::string LogFilePath();

// The logger of one card operation or one stage of it: every line goes to the log
// file and to the pane. A log file that cannot be opened never fails the operation.
class OperationLog {
 public:
  // Opens (empties) the log file itself and owns it.
  explicit OperationLog(StatusPane* pane);
  // Uses the given stream without owning it; null opens the log file as above.
  OperationLog(StatusPane* pane, std::FILE* file);
  OperationLog(const OperationLog&) = delete;
  OperationLog& operator=(const OperationLog&) = delete;
  virtual ~OperationLog();

  // The text, then a line feed, to the file; the text alone to the pane.
  void WriteLine(std::string_view text);
  // The same, with a line feed put in front unless the text starts with one.
  void WriteLineOnNewLine(std::string text);

  // The two raw halves of a line, used by the printf-style form.
  void WriteFileText(std::string_view text);
  void WritePaneText(std::string_view text);

  StatusPane* Pane() const { return pane_; }
  bool HasFile() const { return file_ != nullptr; }

 protected:
  void CloseLogFile();

 private:
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  StatusPane* pane_ = nullptr;
};

// Local time of day as "%02d:%02d:%02d".
std::string TimeOfDayText();
// Signed decimal text.
std::string IntText(int value);
// A positive pause from the environment: 1 to 89999, else the default.
int EnvIntOrDefault(const char* name, int defaultValue);

}  // namespace tk6200
