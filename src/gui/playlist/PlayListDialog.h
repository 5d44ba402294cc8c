#pragma once

#include <string>

#include "gui/controls/LaidOutDialog.h"
#include "ui/UserInteraction.h"
#include "ui/playlist/PlayListLogic.h"

class QListWidget;
class QPushButton;

namespace tk6200::gui {

// The editor of one play list: WAV file names in playing order.
class PlayListDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  // A new, empty play list without a file.
  explicit PlayListDialog(UserInteraction& ui, QWidget* parent = nullptr);
  ~PlayListDialog() override;

  // Fills the play list from a file; returns the read message for the caller to show.
  std::string OpenPlayList(const std::string& path);
  const PlayList& Lines() const { return logic_.List(); }

  QListWidget* FileList() const { return list_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* MoveUpButton() const { return moveUp_; }
  QPushButton* MoveDownButton() const { return moveDown_; }
  QPushButton* SaveFileButton() const { return saveFile_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Escape, Cancel and the close box: unsaved changes are not dropped without a question.
  void reject() override;

 private:
  void BuildLayout();
  // Shows the logic's state: the lines, the selection, the buttons and the title.
  void ShowState();
  void OnSaveFile();

  ui::PlayListLogic logic_;
  QListWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* moveUp_ = nullptr;
  QPushButton* moveDown_ = nullptr;
  QPushButton* saveFile_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tk6200::gui
