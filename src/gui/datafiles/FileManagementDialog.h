#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datafiles/RecordedFileList.h"
#include "gui/controls/LaidOutDialog.h"
#include "ui/FileManagementLogic.h"
#include "ui/MetadataChanges.h"
#include "ui/UserInteraction.h"

class QPushButton;
class QTreeView;

namespace tk6200::gui {

class RecordingPane;
class RecordingTableModel;

using ui::MetadataChanges;

// The recordings of one folder with their metadata; exports the table, copies selected
// recordings under new names and changes their GUANO fields. The selected recording's
// picture is shown beside the list where spectrograms are built.
class FileManagementDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  // Reads the folder at once (with a progress window over `parent` when it takes long).
  FileManagementDialog(const std::string& folder, UserInteraction& ui, QWidget* parent = nullptr);
  ~FileManagementDialog() override;

  const std::string& Folder() const { return logic_.Folder(); }
  // The listed files in the list's name order (the rows may be sorted otherwise).
  const std::vector<ListedFile>& Files() const { return logic_.Files(); }

  QTreeView* List() const { return list_; }
  QPushButton* CopyRenameButton() const { return copyRename_; }
  QPushButton* ExportButton() const { return export_; }
  QPushButton* MetadataButton() const { return metadata_; }
  QPushButton* CloseButton() const { return close_; }
  // The selected recording's spectrogram beside the list; null where it is not built.
  RecordingPane* Pane() const { return pane_; }
  // The width in dialog units the window grows by for the pane.
  static constexpr int kPaneRoomUnits = 200;
  // The room of the list, and of the pane beside it where there is one; it holds both.
  QWidget* Room() const { return room_; }
  QRect ListRoom() const;

 protected:
  // Runs copy and rename on the selected paths; tests replace it.
  virtual void RunCopyAndRename(const std::vector<std::string>& paths,
                                const std::string& sourceFolder);
  // Asks what to change in the metadata of that many files; nothing when cancelled. Tests
  // replace it.
  virtual std::optional<MetadataChanges> AskForMetadataChanges(size_t fileCount);

 private:
  void BuildLayout();
  void ReadFolder(QWidget* progressParent);
  void WidenColumnsToContent();
  void WidenToColumns();
  void OnSelectionChanged();
  void OnCopyAndRename();
  void OnMetadata();

  UserInteraction& ui_;
  ui::FileManagementLogic logic_;
  RecordingTableModel* model_ = nullptr;
  QWidget* room_ = nullptr;  // the list's and the pane's
  QTreeView* list_ = nullptr;
  QPushButton* copyRename_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* metadata_ = nullptr;
  QPushButton* close_ = nullptr;
  RecordingPane* pane_ = nullptr;
  std::string paneRecording_;  // what the pane was last asked to show
};

}  // namespace tk6200::gui
