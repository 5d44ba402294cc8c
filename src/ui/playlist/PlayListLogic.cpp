/*
 * Keeps a play list, its selected line and the mark for unsaved changes in step while the dialog's
 * buttons are pressed. A press arrives through PressGroupButton and sets the mark if it changed
 * the list; a successful save clears the mark, and MayClose asks only while it is set. Button
 * states are computed from the count and the selection whenever they are read, so no step has to
 * refresh them.
 */
#include "ui/playlist/PlayListLogic.h"

#include "playlist/PlayListFile.h"

namespace tk6200::ui {

std::string PlayListLogic::OpenPlayList(const std::string& path) {
  // The old index belongs to the previous lines and must not carry over to the new ones.
  selected_.reset();
  return playList_.OpenPlayList(path);
}

std::vector<std::string> PlayListLogic::Lines() const {
  std::vector<std::string> lines;
  for (const std::string& line : playList_.Lines()) lines.push_back(PlayListDisplayName(line));
  return lines;
}

std::string PlayListLogic::AddToolTip() const {
  return Buttons().add ? std::string() : std::string(kPlayListFullText);
}

std::string PlayListLogic::Title() const {
  if (playList_.IsNew() || playList_.FileName().empty()) return kPlayListCaption;
  return std::string(kPlayListCaption) + " - " + playList_.FileName();
}

std::string PlayListLogic::FileDescription() const {
  return playList_.IsNew() || playList_.FileName().empty() ? std::string("the new play list")
                                                           : playList_.FileName();
}

std::vector<ListEditorButton> PlayListLogic::GroupButtons() const {
  const PlayListButtonStates states = Buttons();
  // The positions here are the indexes PressGroupButton switches on, so both must change together.
  return {{"Add", states.add, AddToolTip()},
          {"Delete", states.remove, {}},
          {"Move Up", states.moveUp, {}},
          {"Move Down", states.moveDown, {}}};
}

void PlayListLogic::PressGroupButton(std::size_t index) {
  switch (index) {
    case 0:
      Add();
      break;
    case 1:
      Delete();
      break;
    case 2:
      MoveUp();
      break;
    case 3:
      MoveDown();
      break;
    default:
      break;
  }
}

void PlayListLogic::SelectionChanged(std::optional<std::size_t> line) {
  selected_ = line && *line < playList_.Count() ? line : std::nullopt;
}

void PlayListLogic::Add() {
  // An open dialog: it takes only existing files, several at once.
  FileDialogRequest request;
  request.defaultExtension = "WAV";
  request.filters = ParseFilter(kPlayListAddFilter);
  request.options = kFileMustExist | kAllowMultiSelect | kEnableSizing;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  std::vector<std::string> paths = chosen->paths;
  // A single choice leaves paths empty and gives its file in path alone.
  if (paths.empty()) paths.push_back(chosen->path);
  std::size_t added = 0;
  for (const std::string& path : paths) {
    // Tested before each file, because the list can fill up midway. Files already added stay: with
    // room for two of five, the box ends with "2 of 5 files were added."
    if (!playList_.CanAdd()) {
      ui_.MessageBox(std::string(kPlayListFullText) + "\n" + std::to_string(added) + " of " +
                     std::to_string(paths.size()) + " files were added.");
      return;
    }
    std::string message = playList_.Add(path);
    if (!message.empty()) {
      ui_.MessageBox(message);
      return;
    }
    ++added;
    unsaved_.Changed();
  }
}

void PlayListLogic::Delete() {
  if (!selected_) return;
  playList_.Remove(*selected_);
  unsaved_.Changed();
  // The index would now name the following entry or lie past the end.
  selected_.reset();
}

void PlayListLogic::Move(bool up) {
  if (!selected_) return;
  auto moved = up ? playList_.MoveUp(*selected_) : playList_.MoveDown(*selected_);
  // No new position means nothing moved, so the mark and the selection stay as they were.
  if (!moved) return;
  unsaved_.Changed();
  selected_ = moved;
}

bool PlayListLogic::SaveFile() {
  if (playList_.IsNew()) {
    auto chosen = ui_.ChooseFile(SaveFileRequest("LST", kPlayListSaveFilter, playList_.FileName(),
                                                 kHideReadOnly | kCreatePrompt));
    // No name chosen: the editor stays open with the list as it is.
    if (!chosen) return false;
    // The name has to be set first, since SaveFile takes no path.
    playList_.SetFileName(chosen->path);
  }
  std::string message = playList_.SaveFile();
  if (!message.empty()) {
    ui_.MessageBox(message);
    return false;
  }
  unsaved_.Saved();
  return true;
}

bool PlayListLogic::MayClose() {
  return unsaved_.MayDiscard(ui_, FileDescription());
}

}  // namespace tk6200::ui
