#pragma once

#include <windows.h>
#undef MessageBox

#include <string>

#include "ui/FileInfoLogic.h"
#include "ui/UserInteraction.h"

namespace tk6200::win32 {

// The recorder's metadata of one recording (dialog 133), saved as text on request.
class FileInfoDialog {
 public:
  FileInfoDialog(HINSTANCE instance, UserInteraction& ui, std::string path)
      : instance_(instance), logic_(std::move(path), ui) {}
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // False when the file is no recording (said in a box): the dialog ends before it shows.
  bool OnInit();
  void OnSave();

  HINSTANCE instance_;
  ui::FileInfoLogic logic_;
  HWND dialog_ = nullptr;
};

}  // namespace tk6200::win32
