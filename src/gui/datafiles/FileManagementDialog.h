#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/UserInteraction.h"
#include "datafiles/FileListLayout.h"
#include "datafiles/Guano.h"
#include "datafiles/RecordedFileList.h"
#include "gui/controls/TemplateDialog.h"

class QTreeWidget;

namespace tk6200::gui {

class RecordingPane;

enum FileListControl : int {
  kIdListClose = 1,
  kIdListView = 1026,
  kIdListCopyRename = 1029,
  kIdListExport = 1030,
  kIdListMetadata = 1031,
};

// The changes to the GUANO metadata of selected files the user asked for.
struct MetadataChanges {
  GuanoFields set;
  std::vector<std::string> remove;
};

// The title of the export dialog and the status line of an export of selected rows.
std::string SelectionExportTitle(size_t selected, size_t listed);

// The recordings of one folder with their metadata; exports the table and copies
// selected recordings under new names. The list and the buttons follow the window's
// size from the layout they had when the first size change reached the dialog.
class FileManagementDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  FileManagementDialog(const std::string& folder, UserInteraction& ui, QWidget* parent = nullptr);
  ~FileManagementDialog() override;

  static const controls::DialogTemplate& Template();

  const std::string& Folder() const { return folder_; }
  // The listed files in the list's name order (the rows may be sorted otherwise).
  const std::vector<ListedFile>& Files() const { return files_; }
  QTreeWidget* View() const { return view_; }
  // The selected recording's spectrogram beside the list; null where it is not built.
  RecordingPane* Pane() const { return pane_; }
  // The width in dialog units the window and the list's room grow by for the pane.
  static constexpr int kPaneRoomUnits = 200;
  // The room of the list, and of the pane beside it where there is one.
  QRect ListRoom() const;
  bool HasLayoutReference() const { return referenceTaken_; }
  // The smallest size at which no control covers another.
  QSize MinimumSizeWithoutOverlap() const;

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;
  // Runs copy and rename on the selected paths; tests replace it.
  virtual void RunCopyAndRename(const std::vector<std::string>& paths,
                                const std::string& sourceFolder);
  // Asks what to change in the metadata of that many files; nothing when cancelled. Tests
  // replace it.
  virtual std::optional<MetadataChanges> AskForMetadataChanges(size_t fileCount);

 private:
  // Indices into Files() of the selected rows, in the order the list shows them.
  std::vector<size_t> SelectedRows() const;
  std::vector<size_t> RowsInViewOrder(bool selectedOnly) const;
  void WidenColumnsToContent();
  void WidenToColumns();
  void TakeLayoutReference();
  void OnSelectionChanged();
  void OnExport();
  void OnCopyAndRename();
  void OnMetadata();

  std::string folder_;
  UserInteraction& ui_;
  QTreeWidget* view_ = nullptr;
  RecordingPane* pane_ = nullptr;
  std::vector<ListedFile> files_;
  bool referenceTaken_ = false;
  FileListLayout reference_;
};

}  // namespace tk6200::gui
