#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/UserInteraction.h"

namespace tk6200::ui {

// The interaction a working thread is given: every question is handed to the person at
// the screen on the user-interface thread, and the working thread waits for the answer,
// so the boxes appear in the order the work asks for them. Progress is kept for the
// window to show and read without waiting; status lines go to the given sink. Each
// toolkit supplies only the way to run a function on its user-interface thread.
class ThreadedInteraction : public UserInteraction {
 public:
  // Runs the function on the user-interface thread and returns when it is done; on that
  // thread itself, at once.
  using UiThreadRunner = std::function<void(const std::function<void()>&)>;

  ThreadedInteraction(UserInteraction& target, UiThreadRunner runOnUiThread);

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

  // With echo on, every message box with only an OK button (a failure or a final word)
  // is also written as a status line, so the pane keeps what the boxes said.
  void SetBoxEcho(bool echo) { boxEcho_ = echo; }

  // Where status lines go (on the user-interface thread); none: to the target.
  void SetStatusSink(std::function<void(const std::string&)> sink) {
    statusSink_ = std::move(sink);
  }

  // Progress of the work now running: total 0 while none was reported.
  struct Progress {
    uint64_t done = 0;
    uint64_t total = 0;
  };
  Progress CurrentProgress() const { return Progress{done_, total_}; }
  void ResetProgress();
  // True while the work waits for the person's answer to a question or a file dialog.
  bool QuestionOpen() const { return questionsOpen_ > 0; }
  // Called on the user-interface thread just before a question shows (true) and after it
  // was answered (false): a progress dialog gets out of the way of the question.
  void SetQuestionHook(std::function<void(bool asking)> hook) { questionHook_ = std::move(hook); }

  // Asks the work to stop at its next safe point.
  void RequestStop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

 private:
  // Runs f on the user-interface thread and returns its result.
  template <class F>
  auto OnUiThread(F&& f) -> decltype(f());
  // The same for a question: the work counts as waiting while it is open.
  template <class F>
  auto Ask(F&& f) -> decltype(f());

  UserInteraction& target_;
  UiThreadRunner runOnUiThread_;
  std::function<void(const std::string&)> statusSink_;
  std::function<void(bool)> questionHook_;
  std::atomic<int> questionsOpen_{0};
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> total_{0};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> boxEcho_{false};
};

}  // namespace tk6200::ui
