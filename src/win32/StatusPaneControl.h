#pragma once

#include <windows.h>

#include <string_view>

#include "app/StatusPane.h"

namespace tk6200::win32 {

// The main window's status pane (a read-only rich edit control): log lines from any
// thread are appended on the user-interface thread, in the order they were written.
class StatusPaneControl : public StatusPane {
 public:
  // dialog: the window whose procedure answers kRunOnGuiThreadMessage.
  StatusPaneControl(HWND dialog, HWND control) : dialog_(dialog), control_(control) {}
  void Append(std::string_view text) override;

 private:
  void AppendHere(std::string_view text);

  HWND dialog_;
  HWND control_;
};

}  // namespace tk6200::win32
