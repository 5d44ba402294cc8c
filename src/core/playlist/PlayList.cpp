/*
 * Holds the lines of a play list in memory while they are edited, and leaves the file format to
 * ReadPlayListFile and WritePlayListFile. Lines are kept as Windows-1252 bytes, so UTF-8 text is
 * encoded on its way in, by Add and FindText. Editing changes memory alone; SaveFile writes the
 * lines to the current file name, which comes from OpenPlayList or SetFileName.
 */
#include "playlist/PlayList.h"

#include <utility>

#include "app/Windows1252.h"

namespace tk6200 {

PlayListButtonStates PlayListButtons(std::size_t lineCount, std::optional<std::size_t> selected) {
  PlayListButtonStates states;
  states.add = lineCount < kMaxPlayListLines;
  if (selected && *selected < lineCount) {
    states.remove = true;
    states.moveUp = *selected > 0;
    states.moveDown = *selected + 1 < lineCount;
  }
  return states;
}

std::string BareFileName(const std::string& path) {
#ifdef _WIN32
  // The colon also ends a drive prefix, so "E:a.wav" gives "a.wav".
  const auto slash = path.find_last_of("/\\:");
#else
  const auto slash = path.find_last_of('/');
#endif
  // A path ending in a separator gives an empty name, which Add refuses.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PlayList::OpenPlayList(const std::string& path) {
  PlayListData data = ReadPlayListFile(path);
  lines_ = std::move(data.names);
  fileName_ = std::move(data.fileName);
  isNew_ = data.isNew;
  return data.message;
}

std::string PlayList::Add(const std::string& chosenPath) {
  if (!CanAdd()) return FullMessage();
  const std::string bare = BareFileName(chosenPath);
  if (bare.empty()) return NoNameMessage(chosenPath);
  // Encoding comes before the length test because the limit counts stored bytes: a character that
  // takes two bytes in UTF-8 takes one here.
  Windows1252Text encoded = EncodeWindows1252(bare);
  if (!encoded.Ok()) return UnencodableMessage("File name '" + bare + "'", encoded.refused);
  std::string name = std::move(encoded.bytes);
  // The entry must keep its zero byte, or the name would run into the next entry.
  if (name.size() > kPlayListNameMax) return TooLongNameMessage(name);
  lines_.push_back(std::move(name));
  return {};
}

bool PlayList::Remove(std::size_t index) {
  if (index >= lines_.size()) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::optional<std::size_t> PlayList::Find(const std::string& name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == name) return i;
  return std::nullopt;
}

std::optional<std::size_t> PlayList::FindText(const std::string& name) const {
  const Windows1252Text encoded = EncodeWindows1252(name);
  if (!encoded.Ok()) return std::nullopt;
  return Find(encoded.bytes);
}

std::optional<std::size_t> PlayList::MoveUp(std::size_t index) {
  // The returned index lets a caller keep the moved line selected.
  if (index == 0 || index >= lines_.size()) return std::nullopt;
  std::swap(lines_[index - 1], lines_[index]);
  return index - 1;
}

std::optional<std::size_t> PlayList::MoveDown(std::size_t index) {
  if (index >= lines_.size() || index + 1 == lines_.size()) return std::nullopt;
  std::swap(lines_[index], lines_[index + 1]);
  return index + 1;
}

std::string PlayList::SaveFile() const {
  return WritePlayListFile(fileName_, lines_);
}

std::string PlayList::FullMessage() {
  return "A play list holds at most " + std::to_string(kMaxPlayListLines) + " files!";
}

std::string PlayList::NoNameMessage(const std::string& chosenPath) {
  return "'" + chosenPath + "' does not name a file!";
}

}  // namespace tk6200
