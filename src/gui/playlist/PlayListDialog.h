#pragma once

#include <string>

#include "gui/controls/ListEditorDialog.h"
#include "ui/UserInteraction.h"
#include "ui/playlist/PlayListLogic.h"

namespace tk6200::gui {

// The editor of one play list: WAV file names in playing order.
class PlayListDialog : public controls::ListEditorDialog {
  Q_OBJECT

 public:
  // A new, empty play list without a file.
  explicit PlayListDialog(UserInteraction& ui, QWidget* parent = nullptr);
  ~PlayListDialog() override;

  // Fills the play list from a file; returns the read message for the caller to show.
  std::string OpenPlayList(const std::string& path);
  const PlayList& Lines() const { return logic_.List(); }

  QListWidget* FileList() const { return List(); }
  QPushButton* AddButton() const { return GroupButton(0); }
  QPushButton* DeleteButton() const { return GroupButton(1); }
  QPushButton* MoveUpButton() const { return GroupButton(2); }
  QPushButton* MoveDownButton() const { return GroupButton(3); }

 private:
  ui::PlayListLogic logic_;
};

}  // namespace tk6200::gui
