#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "profiles/ProfileCollection.h"
#include "ui/ListEditorLogic.h"
#include "ui/UnsavedChanges.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

inline constexpr const char* kProfileCollectionCaption = "TK6200 recording profile file";
inline constexpr const char* kProfileCollectionFilter =
    "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
inline constexpr const char* kSingleProfileFilter =
    "Single Profile Files (*.kvspro)|*.kvspro|All Files (*.*)|*.*||";

// The collection dialog without its widgets: the lines it shows, the selected line,
// which buttons are enabled, what each button does and the questions it asks. The view
// tells it about selection changes and button presses, then shows Lines(), Selected(),
// Buttons() and Title() again.
class ProfileCollectionLogic : public ListEditorLogic {
 public:
  // Runs the profile editor on a record; true when the person saved it.
  using EditorRunner = std::function<bool(ProfileRec& record)>;

  ProfileCollectionLogic(UserInteraction& ui, EditorRunner runEditor);

  // Fills the collection from a file (an empty path: a new, empty collection); returns
  // the read message for the caller to show.
  std::string OpenCollection(const std::string& path);
  // A new collection that holds the profile of a single-profile file (one opened from
  // the file manager); returns the read message for the caller to show.
  std::string StartWithSavedProfile(const std::string& path);

  const ProfileCollection& Collection() const { return collection_; }
  // One line per profile: its name.
  std::vector<std::string> Lines() const override;
  std::optional<std::size_t> Selected() const override { return selected_; }
  // The button states as last set. After "Edit" the list has no selection while the
  // buttons keep their states until the person selects again.
  const CollectionButtonStates& Buttons() const { return buttons_; }
  // The caption, followed by the file's name once the collection has one.
  std::string Title() const override;
  // "Add new", "Add saved", "Edit", "Delete", "Save".
  std::vector<ListEditorButton> GroupButtons() const override;
  void PressGroupButton(std::size_t index) override;
  bool HasUnsavedChanges() const { return unsaved_.Any(); }

  // The person selected a line (nullopt: none).
  void SelectionChanged(std::optional<std::size_t> line) override;
  // A double click edits the line's profile.
  void LineActivated(std::size_t line) override;

  void AddNew();
  void AddSaved();
  // "Edit" and a double click on a line.
  void Edit();
  void Delete();
  // "Save": the selected profile as a single-profile file.
  void SaveProfile();
  // "Save file": true when the collection was written and the dialog may close.
  bool SaveFile() override;
  // Cancel, Escape and the close box: true when the dialog may close (nothing changed,
  // or the person chose to drop the changes).
  bool MayClose() override;

 private:
  void SetButtonStates();
  // Runs the editor until the name is one no other profile of the collection has (or
  // the editor is cancelled); `line` is the record's own line, if it has one.
  bool EditWithUniqueName(ProfileRec& record, std::optional<std::size_t> line);
  std::string FileDescription() const;

  UserInteraction& ui_;
  EditorRunner runEditor_;
  ProfileCollection collection_;
  std::optional<std::size_t> selected_;
  CollectionButtonStates buttons_;
  UnsavedChanges unsaved_;
};

}  // namespace tk6200::ui
