#pragma once

#include <windows.h>
#undef MessageBox

#include <string>
#include <vector>

#include "datafiles/FileListLayout.h"
#include "datafiles/RecordedFileList.h"
#include "ui/UserInteraction.h"

namespace tk6200::win32 {

// The recordings of one folder with their metadata (dialog 134): exported as a table, or
// the selected ones copied under new names.
class FileManagementDialog {
 public:
  FileManagementDialog(HINSTANCE instance, UserInteraction& ui, const std::string& folder)
      : instance_(instance), ui_(ui), folder_(ResolveListFolder(folder)) {}
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void OnSize();
  void OnSelectionChanged();
  void OnExport();
  void OnCopyAndRename();
  // Indices into files_ of the list's items in the order shown, all or the selected ones.
  std::vector<size_t> RowsInListOrder(bool selectedOnly) const;
  HWND List() const;

  HINSTANCE instance_;
  UserInteraction& ui_;
  std::string folder_;
  HWND dialog_ = nullptr;
  std::vector<ListedFile> files_;
  bool referenceTaken_ = false;
  FileListLayout reference_;
};

}  // namespace tk6200::win32
