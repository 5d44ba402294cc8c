#include "gui/common/GuiThreadInteraction.h"

#include <QThread>
#include <type_traits>

namespace tk6200::gui {

GuiThreadInteraction::GuiThreadInteraction(UserInteraction& target, QObject* context)
    : target_(target), context_(context) {}

template <class F>
auto GuiThreadInteraction::OnGuiThread(F&& f) -> decltype(f()) {
  using Result = decltype(f());
  if (context_ == nullptr || QThread::currentThread() == context_->thread()) return f();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(
        context_, [&f] { f(); }, Qt::BlockingQueuedConnection);
  } else {
    std::optional<Result> result;
    QMetaObject::invokeMethod(
        context_, [&f, &result] { result.emplace(f()); }, Qt::BlockingQueuedConnection);
    return std::move(*result);
  }
}

template <class F>
auto GuiThreadInteraction::AskOnGuiThread(F&& f) -> decltype(f()) {
  return OnGuiThread([&] {
    ++questionsOpen_;
    if (questionHook_) questionHook_(true);
    struct Answered {
      GuiThreadInteraction& self;
      ~Answered() {
        --self.questionsOpen_;
        if (self.questionHook_) self.questionHook_(false);
      }
    } answered{*this};
    return f();
  });
}

MsgResult GuiThreadInteraction::MessageBox(const std::string& text, MsgButtons buttons,
                                           MsgIcon icon) {
  return AskOnGuiThread([&] {
    if (boxEcho_ && buttons == MsgButtons::kOk && statusSink_) statusSink_(text);
    return target_.MessageBox(text, buttons, icon);
  });
}

MsgResult GuiThreadInteraction::ConfirmErasingRecordings(const std::string& text) {
  return OnGuiThread([&] { return target_.ConfirmErasingRecordings(text); });
}

std::optional<ChosenFile> GuiThreadInteraction::ChooseFile(const FileDialogRequest& request) {
  return AskOnGuiThread([&] { return target_.ChooseFile(request); });
}

std::optional<std::string> GuiThreadInteraction::ChooseFolder(const std::string& title,
                                                              const std::string& startFolder) {
  return AskOnGuiThread([&] { return target_.ChooseFolder(title, startFolder); });
}

void GuiThreadInteraction::BeginWaitCursor() {
  OnGuiThread([this] { target_.BeginWaitCursor(); });
}

void GuiThreadInteraction::EndWaitCursor() {
  OnGuiThread([this] { target_.EndWaitCursor(); });
}

bool GuiThreadInteraction::ReportProgress(uint64_t done, uint64_t total) {
  // The window reads these on its own timer; the work never waits for a repaint.
  total_ = total;
  done_ = done;
  return !stopRequested_;
}

void GuiThreadInteraction::ShowStatus(const std::string& line) {
  OnGuiThread([&] {
    if (statusSink_)
      statusSink_(line);
    else
      target_.ShowStatus(line);
  });
}

GuiThreadInteraction::Progress GuiThreadInteraction::CurrentProgress() const {
  return Progress{done_, total_};
}

void GuiThreadInteraction::ResetProgress() {
  done_ = 0;
  total_ = 0;
  stopRequested_ = false;
}

}  // namespace tk6200::gui
