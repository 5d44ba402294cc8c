#pragma once

#include <windows.h>
#undef MessageBox

#include <string>
#include <vector>

#include "ui/UserInteraction.h"

namespace tk6200::win32 {

// Copies the recordings chosen in the file management list into one folder under new
// names (dialog 136).
class CopyAndRenameDialog {
 public:
  CopyAndRenameDialog(HINSTANCE instance, UserInteraction& ui, std::vector<std::string> sources,
                      std::string sourceFolder)
      : instance_(instance),
        ui_(ui),
        sources_(std::move(sources)),
        sourceFolder_(std::move(sourceFolder)) {}
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void OnBrowse();
  void OnOk();

  HINSTANCE instance_;
  UserInteraction& ui_;
  std::vector<std::string> sources_;
  std::string sourceFolder_;
  HWND dialog_ = nullptr;
};

}  // namespace tk6200::win32
