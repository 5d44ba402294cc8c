#include "win32/GuiThreadInteraction.h"

namespace tk6200::win32 {

void RunOnGuiThread(HWND window, const std::function<void()>& f) {
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    f();
    return;
  }
  // SendMessage waits until the owning thread has run it; that thread keeps pumping
  // messages (its loop or a box's), so the call cannot block it.
  SendMessageW(window, kRunOnGuiThreadMessage, 0, reinterpret_cast<LPARAM>(&f));
}

template <class F>
auto GuiThreadInteraction::Ask(F&& f) -> decltype(f()) {
  ++questionsOpen_;
  decltype(f()) result{};
  RunOnGuiThread(window_, [&] { result = f(); });
  --questionsOpen_;
  return result;
}

MsgResult GuiThreadInteraction::MessageBox(const std::string& text, MsgButtons buttons,
                                           MsgIcon icon) {
  if (boxEcho_ && buttons == MsgButtons::kOk && statusSink_)
    RunOnGuiThread(window_, [&] { statusSink_(text); });
  return Ask([&] { return target_.MessageBox(text, buttons, icon); });
}

MsgResult GuiThreadInteraction::ConfirmErasingRecordings(const std::string& text) {
  return Ask([&] { return target_.ConfirmErasingRecordings(text); });
}

std::optional<ChosenFile> GuiThreadInteraction::ChooseFile(const FileDialogRequest& request) {
  return Ask([&] { return target_.ChooseFile(request); });
}

std::optional<std::string> GuiThreadInteraction::ChooseFolder(const std::string& title,
                                                              const std::string& startFolder) {
  return Ask([&] { return target_.ChooseFolder(title, startFolder); });
}

void GuiThreadInteraction::BeginWaitCursor() {
  RunOnGuiThread(window_, [&] { target_.BeginWaitCursor(); });
}

void GuiThreadInteraction::EndWaitCursor() {
  RunOnGuiThread(window_, [&] { target_.EndWaitCursor(); });
}

bool GuiThreadInteraction::ReportProgress(uint64_t done, uint64_t total) {
  total_ = total;
  done_ = done;
  return true;
}

void GuiThreadInteraction::ShowStatus(const std::string& line) {
  RunOnGuiThread(window_, [&] {
    if (statusSink_)
      statusSink_(line);
    else
      target_.ShowStatus(line);
  });
}

void GuiThreadInteraction::ResetProgress() {
  done_ = 0;
  total_ = 0;
}

}  // namespace tk6200::win32
