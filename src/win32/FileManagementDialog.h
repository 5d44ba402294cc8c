#pragma once

#include <windows.h>
#undef MessageBox

#include <string>
#include <vector>

#include "datafiles/FileListLayout.h"
#include "ui/FileManagementLogic.h"
#include "ui/UserInteraction.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// The recordings of one folder with their metadata (dialog 134): exported as a table, or
// the selected ones copied under new names.
class FileManagementDialog : public ModalDialog {
 public:
  FileManagementDialog(HINSTANCE instance, UserInteraction& ui, const std::string& folder)
      : instance_(instance), ui_(ui), logic_(folder, ui) {}
  void Run(HWND owner);

 private:
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSize();
  // Shows the logic's rows in its order; the selection follows its files.
  void ShowRows(const std::vector<size_t>& selectedFiles);
  void OnSelectionChanged();
  void OnHeadingClicked(int column);
  void OnCopyAndRename();
  HWND List() const;

  HINSTANCE instance_;
  UserInteraction& ui_;
  ui::FileManagementLogic logic_;
  bool filling_ = false;  // the list changes its items: not the user's selection
  bool referenceTaken_ = false;
  FileListLayout reference_;
};

}  // namespace tk6200::win32
