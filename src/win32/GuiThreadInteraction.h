#pragma once

#include <windows.h>
// The interface's MessageBox is no call of the system's.
#undef MessageBox

#include <functional>

#include "ui/ThreadedInteraction.h"

namespace tk6200::win32 {

// The message a window of the user-interface thread takes to run a function for another
// thread: lParam points to a std::function<void()>.
inline constexpr UINT kRunOnGuiThreadMessage = WM_APP + 1;

// Runs f on the thread that owns window and returns when it is done; on that thread
// itself, at once. The window's procedure must answer kRunOnGuiThreadMessage.
void RunOnGuiThread(HWND window, const std::function<void()>& f);

// The working thread's interaction in the Windows program: questions and status lines
// run on the thread that owns `window`.
class GuiThreadInteraction : public ui::ThreadedInteraction {
 public:
  GuiThreadInteraction(UserInteraction& target, HWND window);
};

}  // namespace tk6200::win32
