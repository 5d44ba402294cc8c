#pragma once

#include <optional>
#include <string>

#include "gui/controls/TemplateDialog.h"
#include "playlist/PlayList.h"
#include "ui/UnsavedChanges.h"
#include "ui/UserInteraction.h"

class QListWidget;

namespace tk6200::gui {

inline constexpr const char* kPlayListOpenFilter =
    "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListSaveFilter = "Play list (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListAddFilter = "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||";
// Why "Add" stops taking files.
inline constexpr const char* kPlayListFullText = "A play list holds at most 250 files.";

// The editor of one play list: WAV file names in playing order.
class PlayListDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  // A new, empty play list without a file.
  explicit PlayListDialog(UserInteraction& ui, QWidget* parent = nullptr);
  ~PlayListDialog() override;

  static const controls::DialogTemplate& Template();

  // Fills the play list from a file; returns the read message for the caller to show.
  std::string OpenPlayList(const std::string& path);
  const PlayList& Lines() const { return playList_; }
  QListWidget* FileList() const { return list_; }

 public slots:
  // Escape, Cancel and the close box: unsaved changes are not dropped without a question.
  void reject() override;

 protected:
  bool OnInitDialog() override;

 private:
  std::optional<size_t> SelectedLine() const;
  void SetButtonStates();
  void SelectQuietly(size_t line);
  void OnAdd();
  void OnDelete();
  void OnMove(bool up);
  void OnSaveFile();
  // The title names the file being edited.
  void ShowFileInTitle();
  std::string FileDescription() const;

  UserInteraction& ui_;
  PlayList playList_;
  QListWidget* list_ = nullptr;
  ui::UnsavedChanges unsaved_;
};

}  // namespace tk6200::gui
