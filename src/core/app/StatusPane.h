#pragma once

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

}  // namespace tk6200
