#pragma once

#include <optional>
#include <string>

#include "gui/controls/TemplateDialog.h"
#include "profiles/ProfileCollection.h"
#include "ui/UnsavedChanges.h"
#include "ui/UserInteraction.h"

class QListWidget;

namespace tk6200::gui {

inline constexpr const char* kProfileCollectionFilter =
    "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
inline constexpr const char* kSingleProfileFilter =
    "Single Profile Files (*.kvspro)|*.kvspro|All Files (*.*)|*.*||";

// The dialog that puts together one profile collection file of up to ten profiles.
class ProfileCollectionDialog : public controls::TemplateDialog {
  Q_OBJECT

 public:
  explicit ProfileCollectionDialog(UserInteraction& ui, QWidget* parent = nullptr);
  ~ProfileCollectionDialog() override;

  static const controls::DialogTemplate& Template();

  // Fills the collection from a file (an empty path: a new, empty collection); returns
  // the read message for the caller to show.
  std::string OpenCollection(const std::string& path);
  // A new collection that holds the profile of a single-profile file (one opened from the
  // file manager); returns the read message for the caller to show.
  std::string StartWithSavedProfile(const std::string& path);
  const ProfileCollection& Collection() const { return collection_; }
  QListWidget* ProfileList() const { return list_; }

 public slots:
  // Escape, Cancel and the close box: unsaved changes are not dropped without a question.
  void reject() override;

 protected:
  bool OnInitDialog() override;
  // Runs the profile editor on a record; true when the user saved. Tests replace it.
  virtual bool RunEditor(ProfileRec& record);

 private:
  std::optional<size_t> SelectedLine() const;
  void SetButtonStates();
  void ClearSelectionQuietly();
  void OnAddNew();
  void OnAddSaved();
  void OnEdit();
  void OnDelete();
  void OnSaveProfile();
  void OnSaveFile();
  // Runs the editor until the name is one no other profile of the collection has (or
  // the editor is cancelled); `line` is the record's own line, if it has one.
  bool EditWithUniqueName(ProfileRec& record, std::optional<size_t> line);
  void ShowFileInTitle();
  std::string FileDescription() const;

  UserInteraction& ui_;
  ProfileCollection collection_;
  QListWidget* list_ = nullptr;
  ui::UnsavedChanges unsaved_;
};

}  // namespace tk6200::gui
