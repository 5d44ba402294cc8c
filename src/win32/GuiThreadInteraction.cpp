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

GuiThreadInteraction::GuiThreadInteraction(UserInteraction& target, HWND window)
    : ThreadedInteraction(
          target, [window](const std::function<void()>& f) { RunOnGuiThread(window, f); }) {}

}  // namespace tk6200::win32
