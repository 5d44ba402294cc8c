#pragma once

#include <windows.h>
// The interface's MessageBox is no call of the system's.
#undef MessageBox

#include "ui/UserInteraction.h"

namespace tk6200::win32 {

// The system's own message boxes and file dialogs, owned by the active window of the
// program. Used on the user-interface thread only.
class Win32UserInteraction : public UserInteraction {
 public:
  MsgResult MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::kOk,
                       MsgIcon icon = MsgIcon::kDefault) override;
  MsgResult ConfirmErasingRecordings(const std::string& text) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& startFolder) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

  // The window that owns the boxes when no window of the program is active.
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  bool Waiting() const { return waitDepth_ > 0; }

 private:
  HWND Owner() const;
  MsgResult Show(const std::string& text, UINT flags);

  HWND mainWindow_ = nullptr;
  int waitDepth_ = 0;
};

// The caption of the program's message boxes: the executable's name without extension.
std::wstring MessageBoxCaption();

}  // namespace tk6200::win32
