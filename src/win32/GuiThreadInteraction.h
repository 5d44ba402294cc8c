#pragma once

#include <windows.h>
// The interface's MessageBox is no call of the system's.
#undef MessageBox

#include <atomic>
#include <cstdint>
#include <functional>

#include "ui/UserInteraction.h"

namespace tk6200::win32 {

// The message a window of the user-interface thread takes to run a function for another
// thread: lParam points to a std::function<void()>.
inline constexpr UINT kRunOnGuiThreadMessage = WM_APP + 1;

// Runs f on the thread that owns window and returns when it is done; on that thread
// itself, at once. The window's procedure must answer kRunOnGuiThreadMessage.
void RunOnGuiThread(HWND window, const std::function<void()>& f);

// The interaction a working thread is given: every question goes to the person on the
// user-interface thread and the working thread waits for the answer, so the boxes come
// in the order the work asks for them. Progress is kept for the window to read.
class GuiThreadInteraction : public UserInteraction {
 public:
  GuiThreadInteraction(UserInteraction& target, HWND window) : target_(target), window_(window) {}

  MsgResult MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::kOk,
                       MsgIcon icon = MsgIcon::kDefault) override;
  MsgResult ConfirmErasingRecordings(const std::string& text) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& startFolder) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool ReportProgress(uint64_t done, uint64_t total) override;
  void ShowStatus(const std::string& line) override;

  // With echo on, every box with only an OK button (a failure or a final word) is also
  // written as a status line, so the pane keeps what the boxes said.
  void SetBoxEcho(bool echo) { boxEcho_ = echo; }
  // Where status lines go, on the user-interface thread.
  void SetStatusSink(std::function<void(const std::string&)> sink) {
    statusSink_ = std::move(sink);
  }

  struct Progress {
    uint64_t done = 0;
    uint64_t total = 0;
  };
  Progress CurrentProgress() const { return {done_.load(), total_.load()}; }
  void ResetProgress();
  // True while the work waits for an answer: no progress shows over a question.
  bool QuestionOpen() const { return questionsOpen_ > 0; }

 private:
  template <class F>
  auto Ask(F&& f) -> decltype(f());

  UserInteraction& target_;
  HWND window_;
  std::function<void(const std::string&)> statusSink_;
  std::atomic<int> questionsOpen_{0};
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> total_{0};
  std::atomic<bool> boxEcho_{false};
};

}  // namespace tk6200::win32
