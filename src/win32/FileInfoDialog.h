#pragma once

#include <windows.h>
#undef MessageBox

#include <string>

#include "ui/FileInfoLogic.h"
#include "ui/UserInteraction.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// The recorder's metadata of one recording (dialog 133), saved as text on request.
class FileInfoDialog : public ModalDialog {
 public:
  FileInfoDialog(HINSTANCE instance, UserInteraction& ui, std::string path)
      : instance_(instance), logic_(std::move(path), ui) {}
  void Run(HWND owner);

 private:
  // False when the file is no recording (said in a box): the dialog ends before it shows.
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  void OnSave();

  HINSTANCE instance_;
  ui::FileInfoLogic logic_;
};

}  // namespace tk6200::win32
