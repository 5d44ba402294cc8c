#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tk6200 {

// Where the log lines are shown besides the log file: the status pane of the desktop
// program, standard output of the command-line program, a string in the tests.
// Every Append adds text at the end and shows it at once.
class StatusPane {
 public:
  virtual ~StatusPane() = default;
  virtual void Append(std::string_view text) = 0;
};

// A pane that keeps everything in memory.
class StringPane : public StatusPane {
 public:
  void Append(std::string_view text) override { text_.append(text); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// The temporary folder ($TMPDIR, else /tmp) joined with the log file name.
std::string LogFilePath();

// The logger of one card operation or one stage of it: every line goes to the log
// file and to the pane. A log file that cannot be opened never fails the operation.
class StatusLogCls {
 public:
  // Opens (empties) the log file itself and owns it.
  explicit StatusLogCls(StatusPane* pane);
  // Uses the given stream without owning it; null opens the log file as above.
  StatusLogCls(StatusPane* pane, std::FILE* file);
  StatusLogCls(const StatusLogCls&) = delete;
  StatusLogCls& operator=(const StatusLogCls&) = delete;
  virtual ~StatusLogCls();

  // The text, then a line feed, to the file; the text alone to the pane.
  void WriteLine(const char* text);
  // A line feed is put in front unless the string starts with one.
  void WriteLine(std::string text);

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

namespace frmk {

// printf-style formatting into a string (cut at 8191 characters).
std::string Form(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting onto a logger: a text without a leading line feed starts on a
// line of its own (an empty line before it in the file).
void Form(tk6200::StatusLogCls& log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace frmk
