/*
 * Carries a working thread's questions, cursor changes and status lines over to the user-interface
 * thread and brings the answers back. Questions pass through Ask, which counts them as open and
 * calls the question hook, and then through OnUiThread, which does the crossing. The wait cursor
 * and status lines use OnUiThread alone, while progress and the stop request travel through
 * atomics without any crossing.
 */
#include "ui/ThreadedInteraction.h"

#include <type_traits>

namespace tk6200::ui {

ThreadedInteraction::ThreadedInteraction(UserInteraction& target, UiThreadRunner runOnUiThread)
    : target_(target), runOnUiThread_(std::move(runOnUiThread)) {}

template <class F>
auto ThreadedInteraction::OnUiThread(F&& f) -> decltype(f()) {
  using Result = decltype(f());
  // Without a runner, f runs at once on the calling thread.
  if (!runOnUiThread_) return f();
  if constexpr (std::is_void_v<Result>) {
    runOnUiThread_([&f] { f(); });
  } else {
    // The runner takes only functions that return nothing, so the result is left here by
    // reference. That works because the runner returns only once the function is done.
    std::optional<Result> result;
    runOnUiThread_([&f, &result] { result.emplace(f()); });
    return std::move(*result);
  }
}

template <class F>
auto ThreadedInteraction::Ask(F&& f) -> decltype(f()) {
  return OnUiThread([&] {
    ++questionsOpen_;
    if (questionHook_) questionHook_(true);
    // The destructor runs after f has its answer and also when f throws, so the count of open
    // questions comes back down either way.
    struct Answered {
      ThreadedInteraction& self;
      ~Answered() {
        --self.questionsOpen_;
        if (self.questionHook_) self.questionHook_(false);
      }
    } answered{*this};
    return f();
  });
}

MsgResult ThreadedInteraction::MessageBox(const std::string& text, MsgButtons buttons,
                                          MsgIcon icon) {
  return Ask([&] {
    if (boxEcho_ && buttons == MsgButtons::kOk && statusSink_) statusSink_(text);
    return target_.MessageBox(text, buttons, icon);
  });
}

MsgResult ThreadedInteraction::ConfirmErasingRecordings(const std::string& text) {
  return Ask([&] { return target_.ConfirmErasingRecordings(text); });
}

std::optional<ChosenFile> ThreadedInteraction::ChooseFile(const FileDialogRequest& request) {
  return Ask([&] { return target_.ChooseFile(request); });
}

std::optional<std::string> ThreadedInteraction::ChooseFolder(const std::string& title,
                                                             const std::string& startFolder) {
  return Ask([&] { return target_.ChooseFolder(title, startFolder); });
}

void ThreadedInteraction::BeginWaitCursor() {
  OnUiThread([this] { target_.BeginWaitCursor(); });
}

void ThreadedInteraction::EndWaitCursor() {
  OnUiThread([this] { target_.EndWaitCursor(); });
}

bool ThreadedInteraction::ReportProgress(uint64_t done, uint64_t total) {
  // The window reads these on its own timer; the work never waits for a repaint.
  total_ = total;
  // Stored after total_, while CurrentProgress reads done_ first: a reader that sees this done_
  // does not pair it with the total from before this call.
  done_ = done;
  return !stopRequested_;
}

void ThreadedInteraction::ShowStatus(const std::string& line) {
  OnUiThread([&] {
    if (statusSink_)
      statusSink_(line);
    else
      target_.ShowStatus(line);
  });
}

void ThreadedInteraction::ResetProgress() {
  done_ = 0;
  total_ = 0;
  stopRequested_ = false;
}

}  // namespace tk6200::ui
