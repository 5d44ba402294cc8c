#pragma once

#include <windows.h>
#undef MessageBox

#include <string>
#include <vector>

#include "ui/UserInteraction.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// Copies the recordings chosen in the file management list into one folder under new
// names (dialog 136).
class CopyAndRenameDialog : public ModalDialog {
 public:
  CopyAndRenameDialog(HINSTANCE instance, UserInteraction& ui, std::vector<std::string> sources,
                      std::string sourceFolder)
      : instance_(instance),
        ui_(ui),
        sources_(std::move(sources)),
        sourceFolder_(std::move(sourceFolder)) {}
  void Run(HWND owner);

 private:
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  void OnBrowse();
  void OnOk();

  HINSTANCE instance_;
  UserInteraction& ui_;
  std::vector<std::string> sources_;
  std::string sourceFolder_;
};

}  // namespace tk6200::win32
