#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "playlist/PlayList.h"
#include "ui/ListEditorLogic.h"
#include "ui/UnsavedChanges.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

inline constexpr const char* kPlayListCaption = "TK6200 Play list file";
inline constexpr const char* kPlayListOpenFilter =
    "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListSaveFilter = "Play list (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListAddFilter = "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||";
// Why "Add" stops taking files.
inline constexpr const char* kPlayListFullText = "A play list holds at most 250 files.";

// The play list dialog without its widgets: the lines it shows, the selected line, which
// buttons are enabled, what each button does and the questions it asks. The view tells
// it about selection changes and button presses, then shows Lines(), Selected(),
// Buttons(), AddToolTip() and Title() again.
class PlayListLogic : public ListEditorLogic {
 public:
  // A new, empty play list without a file.
  explicit PlayListLogic(UserInteraction& ui) : ui_(ui) {}

  // Fills the play list from a file; returns the read message for the caller to show.
  std::string OpenPlayList(const std::string& path);

  const PlayList& List() const { return playList_; }
  // One line per entry: its file name.
  std::vector<std::string> Lines() const override;
  std::optional<std::size_t> Selected() const override { return selected_; }
  PlayListButtonStates Buttons() const { return PlayListButtons(playList_.Count(), selected_); }
  // A greyed-out "Add" says why; empty while it is enabled.
  std::string AddToolTip() const;
  // The caption, followed by the file's name once the play list has one.
  std::string Title() const override;
  // "Add", "Delete", "Move Up", "Move Down".
  std::vector<ListEditorButton> GroupButtons() const override;
  void PressGroupButton(std::size_t index) override;
  bool HasUnsavedChanges() const { return unsaved_.Any(); }

  // The person selected a line (nullopt: none).
  void SelectionChanged(std::optional<std::size_t> line) override;

  // "Add": the chosen WAV files in order, until the list is full or a name is refused.
  void Add();
  void Delete();
  // "Move Up" and "Move Down": the moved line stays selected.
  void MoveUp() { Move(true); }
  void MoveDown() { Move(false); }
  // "Save file": true when the play list was written and the dialog may close.
  bool SaveFile() override;
  // Cancel, Escape and the close box: true when the dialog may close (nothing changed,
  // or the person chose to drop the changes).
  bool MayClose() override;

 private:
  void Move(bool up);
  std::string FileDescription() const;

  UserInteraction& ui_;
  PlayList playList_;
  std::optional<std::size_t> selected_;
  UnsavedChanges unsaved_;
};

}  // namespace tk6200::ui
