#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/RecordedFileList.h"
#include "ui/MetadataChanges.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

inline constexpr const char* kFileManagementCaption = "File management";

// The title of the export dialog and the status line of an export of selected rows.
std::string SelectionExportTitle(std::size_t selected, std::size_t listed);

// The file management list without its widgets: the rows of one folder's recordings in
// the order the list shows them, the sort by a column, the selection and what the buttons
// do with it. A row is a place in the shown order; it stands for one of Files(), which
// stay in name order whatever the list shows.
class FileManagementLogic {
 public:
  FileManagementLogic(const std::string& folder, UserInteraction& ui);

  const std::string& Folder() const { return folder_; }
  // The folder listed is part of the title.
  std::string Title() const;

  // Reads the folder's recordings: the rows in name order, nothing selected. A folder of
  // thousands of recordings takes a while: the faces show their progress meanwhile.
  void Read();
  const std::vector<ListedFile>& Files() const { return files_; }

  std::size_t RowCount() const { return order_.size(); }
  // The index into Files() of a row.
  std::size_t FileOfRow(std::size_t row) const { return order_[row]; }
  // The seven texts of a row, as the columns show them.
  const std::vector<std::string>& Cells(std::size_t row) const { return cells_[order_[row]]; }

  // Orders the rows by a column's sort key (FileListSortKey); rows of equal keys keep
  // their name order, either way round.
  void SortBy(int column, bool ascending);
  // A click on a column's heading: a second click on it turns the order round, another
  // column sorts the way the list is sorted now (as Qt's list headings do).
  void ClickHeading(int column);
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return ascending_; }

  // The view says which rows are selected and which one was clicked last.
  void SelectionChanged(const std::vector<std::size_t>& rows, std::optional<std::size_t> current);
  // The selected rows' files (indices into Files()) in the order the list shows them.
  std::vector<std::size_t> SelectedFiles() const;
  // Copy && Rename and Metadata... act on the selection: enabled with rows selected.
  bool SelectionButtonsEnabled() const { return selectedCount_ > 0; }
  // The recording the picture beside the list shows: the one last clicked when it is
  // selected, else the first selected one; empty with nothing selected.
  std::string PaneRecording() const;

  // "Export": asks for the file, then writes the selected rows, or every row when none is
  // selected, in the order shown; says what went wrong, or on the status line what it did.
  void Export();
  // The paths Copy && Rename or Metadata... act on, in the order shown; with nothing
  // selected says so and gives none.
  std::vector<std::string> SelectedPaths();
  // Applies the metadata changes to every path; the count on the status line, failures
  // in a box.
  void ChangeMetadata(const std::vector<std::string>& paths, const MetadataChanges& changes);

 private:
  std::string folder_;
  UserInteraction& ui_;
  std::vector<ListedFile> files_;
  std::vector<std::vector<std::string>> cells_;  // per file
  std::vector<std::size_t> order_;               // row -> file
  std::vector<bool> selected_;                   // per file
  std::size_t selectedCount_ = 0;
  std::optional<std::size_t> current_;  // file
  int sortColumn_ = 0;
  bool ascending_ = true;
};

}  // namespace tk6200::ui
