/*
 * Keeps a folder's recordings, their shown order and the selection, and carries out export and
 * metadata changes on them. Files and their cells stay in name order after Read; sorting only
 * rearranges order_, which maps a row to a file index. The selection and the current item are held
 * as file indices, so they survive a sort. The list is empty until Read is called, and
 * ChangeMetadata leaves the loaded rows as they are until the next Read.
 */
#include "ui/FileManagementLogic.h"

#include <algorithm>
#include <numeric>

#include "datafiles/GuanoEdit.h"
#include "ui/FileListSort.h"

namespace tk6200::ui {

std::string SelectionExportTitle(std::size_t selected, std::size_t listed) {
  return "Export the " + std::to_string(selected) + " selected of " + std::to_string(listed) +
         " recordings";
}

FileManagementLogic::FileManagementLogic(const std::string& folder, UserInteraction& ui)
    : folder_(ResolveListFolder(folder)), ui_(ui) {}

std::string FileManagementLogic::Title() const {
  return std::string(kFileManagementCaption) + " - " + folder_;
}

void FileManagementLogic::Read() {
  files_ = ListRecordedFiles(folder_);
  // The list keeps its items in ascending order of the file name.
  SortByFileName(files_);
  cells_.clear();
  cells_.reserve(files_.size());
  for (const ListedFile& file : files_) cells_.push_back(ListRowCells(file));
  order_.resize(files_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // Old indices could point at other files after a new read, so the selection, the current item
  // and the sort state all start afresh.
  selected_.assign(files_.size(), false);
  selectedCount_ = 0;
  current_.reset();
  sortColumn_ = 0;
  ascending_ = true;
}

void FileManagementLogic::SortBy(int column, bool ascending) {
  std::vector<std::string> keys(files_.size());
  // Keys are built once per file rather than in the comparison. For the name column file 2 gets
  // its index padded with zeros to 20 digits, so comparing text compares numbers.
  for (std::size_t file = 0; file < files_.size(); ++file)
    keys[file] = FileListSortKey(files_[file], file, column);
  // Starting again from name order makes ties fall back to names instead of to the previous sort.
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // Descending swaps the operands instead of reversing the result, which would also turn equal
  // keys out of name order.
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
  });
  sortColumn_ = column;
  ascending_ = ascending;
}

void FileManagementLogic::ClickHeading(int column) {
  // After Read, a click on column 0 gives descending; a click on column 1 next sorts that column
  // descending too.
  SortBy(column, column == sortColumn_ ? !ascending_ : ascending_);
}

void FileManagementLogic::SelectionChanged(const std::vector<std::size_t>& rows,
                                           std::optional<std::size_t> current) {
  selected_.assign(files_.size(), false);
  selectedCount_ = 0;
  for (std::size_t row : rows) {
    // Rows past the end and repeats are skipped, so selectedCount_ matches the flags: rows 2, 2
    // and 9 in a list of five count as one.
    if (row >= order_.size() || selected_[order_[row]]) continue;
    selected_[order_[row]] = true;
    ++selectedCount_;
  }
  current_.reset();
  // The current row need not be among the selected ones; PaneRecording checks that before using
  // it.
  if (current && *current < order_.size()) current_ = order_[*current];
}

std::vector<std::size_t> FileManagementLogic::SelectedFiles() const {
  std::vector<std::size_t> files;
  // Walking order_ instead of selected_ gives the files in shown order, which export and the path
  // list depend on.
  for (std::size_t file : order_)
    if (selected_[file]) files.push_back(file);
  return files;
}

std::string FileManagementLogic::PaneRecording() const {
  if (current_ && selected_[*current_]) return files_[*current_].header.path;
  const std::vector<std::size_t> selected = SelectedFiles();
  return selected.empty() ? std::string() : files_[selected.front()].header.path;
}

void FileManagementLogic::Export() {
  FileDialogRequest request = SaveFileRequest(kExportDefaultExtension, kExportFilter);
  // With rows selected only they are exported: the dialog and the status line say so.
  const std::vector<std::size_t> selected = SelectedFiles();
  if (!selected.empty()) request.title = SelectionExportTitle(selected.size(), files_.size());
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  // The rows go out in the order the list shows them.
  const std::string message =
      ExportList(chosen->path, chosen->extension, files_, selected.empty() ? order_ : selected);
  // An empty message is not enough to announce an export: an extension whose format is kNothing
  // ends without a status line.
  if (!message.empty())
    ui_.MessageBox(message);
  else if (ExportFormatForExtension(chosen->extension).kind == ExportKind::kNothing)
    return;
  else if (selected.empty())
    ui_.ShowStatus("List exported to " + chosen->path);
  else
    ui_.ShowStatus(SelectionExportTitle(selected.size(), files_.size()) + ": written to " +
                   chosen->path);
}

std::vector<std::string> FileManagementLogic::SelectedPaths() {
  std::vector<std::string> paths;
  for (std::size_t file : SelectedFiles()) paths.push_back(files_[file].header.path);
  if (paths.empty()) ui_.MessageBox(kNoFilesSelectedMessage);
  return paths;
}

void FileManagementLogic::ChangeMetadata(const std::vector<std::string>& paths,
                                         const MetadataChanges& changes) {
  std::size_t changed = 0;
  std::string failures;
  for (const std::string& path : paths) {
    // A failure does not end the loop, and files already changed stay changed. With one failure in
    // three the status line says 2 of 3, and the box puts the failure's message before that same
    // summary.
    const GuanoEditResult result = EditGuanoFields(path, changes.set, changes.remove);
    if (result.ok)
      ++changed;
    else
      failures += result.message + "\n";
  }
  const std::string summary = "Metadata changed in " + std::to_string(changed) + " of " +
                              std::to_string(paths.size()) + " files";
  ui_.ShowStatus(summary);
  if (!failures.empty()) ui_.MessageBox(failures + summary);
}

}  // namespace tk6200::ui
