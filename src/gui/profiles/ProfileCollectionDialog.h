#pragma once

#include <string>

#include "gui/controls/LaidOutDialog.h"
#include "ui/UserInteraction.h"
#include "ui/profiles/ProfileCollectionLogic.h"

class QListWidget;
class QPushButton;

namespace tk6200::gui {

// The dialog that puts together one profile collection file of up to ten profiles.
class ProfileCollectionDialog : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  explicit ProfileCollectionDialog(UserInteraction& ui, QWidget* parent = nullptr);
  ~ProfileCollectionDialog() override;

  // Fills the collection from a file (an empty path: a new, empty collection); returns
  // the read message for the caller to show.
  std::string OpenCollection(const std::string& path);
  // A new collection that holds the profile of a single-profile file (one opened from the
  // file manager); returns the read message for the caller to show.
  std::string StartWithSavedProfile(const std::string& path);
  const ProfileCollection& Collection() const { return logic_.Collection(); }

  QListWidget* ProfileList() const { return list_; }
  QPushButton* AddNewButton() const { return addNew_; }
  QPushButton* AddSavedButton() const { return addSaved_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* SaveFileButton() const { return saveFile_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Escape, Cancel and the close box: unsaved changes are not dropped without a question.
  void reject() override;

 protected:
  // Runs the profile editor on a record; true when the user saved. Tests replace it.
  virtual bool RunEditor(ProfileRec& record);

 private:
  void BuildLayout();
  // Shows the logic's state: the lines, the selection, the buttons and the title.
  void ShowState();
  void OnSelectionChanged();
  void OnSaveFile();

  UserInteraction& ui_;
  ui::ProfileCollectionLogic logic_;
  QListWidget* list_ = nullptr;
  QPushButton* addNew_ = nullptr;
  QPushButton* addSaved_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* saveFile_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tk6200::gui
