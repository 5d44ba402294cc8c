#pragma once

#include <string>

#include "gui/controls/ListEditorDialog.h"
#include "ui/UserInteraction.h"
#include "ui/profiles/ProfileCollectionLogic.h"

namespace tk6200::gui {

// The dialog that puts together one profile collection file of up to ten profiles.
class ProfileCollectionDialog : public controls::ListEditorDialog {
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

  QListWidget* ProfileList() const { return List(); }
  QPushButton* AddNewButton() const { return GroupButton(0); }
  QPushButton* AddSavedButton() const { return GroupButton(1); }
  QPushButton* EditButton() const { return GroupButton(2); }
  QPushButton* DeleteButton() const { return GroupButton(3); }
  QPushButton* SaveButton() const { return GroupButton(4); }

 protected:
  // Runs the profile editor on a record; true when the user saved. Tests replace it.
  virtual bool RunEditor(ProfileRec& record);

 private:
  UserInteraction& ui_;
  ui::ProfileCollectionLogic logic_;
};

}  // namespace tk6200::gui
