#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "playlist/PlayListFile.h"

namespace tk6200 {

// The most lines a play list holds: no more than its file may have to be read back.
inline constexpr std::size_t kMaxPlayListLines = kPlayListMaxFileBytes / kPlayListEntrySize;

// Which buttons of the play list dialog are enabled.
struct PlayListButtonStates {
  bool add = false;
  bool remove = false;  // "Delete"
  bool moveUp = false;
  bool moveDown = false;
  bool operator==(const PlayListButtonStates&) const = default;
};

// The button rule: Add while below 250 lines; Delete with a selection; Move Up above the
// first line and Move Down above the last.
PlayListButtonStates PlayListButtons(std::size_t lineCount, std::optional<std::size_t> selected);

// A chosen path without its folder.
std::string BareFileName(const std::string& path);

// The lines of one play list while it is edited, its file name and whether it has a file
// yet. Used by the play list dialog and the command line alike.
class PlayList {
 public:
  // A new, empty play list with no file name (as "New list" starts).
  PlayList() = default;

  // OpenPlayList: fills the lines, file name and new flag from a file; returns the
  // read message.
  std::string OpenPlayList(const std::string& path);

  // The entries as stored (Windows-1252 bytes); PlayListDisplayName gives their text.
  const std::vector<std::string>& Lines() const { return lines_; }
  std::size_t Count() const { return lines_.size(); }
  const std::string& FileName() const { return fileName_; }
  // True while the play list has no file: "Save file" must ask for a name first.
  bool IsNew() const { return isNew_; }
  bool CanAdd() const { return lines_.size() < kMaxPlayListLines; }

  // "Add": appends the chosen file's name without its folder, in Windows-1252. Refused
  // with a message (nothing added) when the list is full, the name is empty, holds a
  // character the code page cannot hold or is longer than 15 characters; "" when added.
  std::string Add(const std::string& chosenPath);
  // "Delete": removes the line at index; false when there is none.
  bool Remove(std::size_t index);
  // The index of the first line with exactly these stored bytes.
  std::optional<std::size_t> Find(const std::string& name) const;
  // "Move Up" / "Move Down": the line's new index, or nullopt when it cannot move.
  std::optional<std::size_t> MoveUp(std::size_t index);
  std::optional<std::size_t> MoveDown(std::size_t index);

  // The index of the first line whose text is this UTF-8 name.
  std::optional<std::size_t> FindText(const std::string& name) const;

  // "Save file" step 1: the name the user chose becomes the file name.
  void SetFileName(const std::string& path) { fileName_ = path; }
  // "Save file": writes the lines to the file name; returns the message.
  std::string SaveFile() const;

  // The refusals of "Add".
  static std::string FullMessage();
  static std::string NoNameMessage(const std::string& chosenPath);

 private:
  std::vector<std::string> lines_;
  std::string fileName_;
  bool isNew_ = true;
};

}  // namespace tk6200
