/*
 * Walks one directory stream and hands out the names of its regular files, which are then opened
 * relative to that same folder. Counting and walking share the stream's position, so a count
 * belongs before the first NextFile: it rewinds the stream.
 */
#include "platform/FolderReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tk6200 {

struct FolderReader::State {
  DIR* dir = nullptr;
  int fd = -1;
};

FolderReader::FolderReader(const std::string& folder) : state_(std::make_unique<State>()) {
  state_->dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // This descriptor belongs to the stream; closedir closes it, so it is never closed separately.
  if (state_->dir != nullptr) state_->fd = ::dirfd(state_->dir);
}

FolderReader::~FolderReader() {
  if (state_->dir != nullptr) ::closedir(state_->dir);
}

bool FolderReader::IsOpen() const {
  return state_->dir != nullptr;
}

// Counts subfolders, "." and ".." too, so NextFile may yield fewer names.
std::size_t FolderReader::CountEntries() {
  if (state_->dir == nullptr) return 0;
  std::size_t entries = 0;
  while (::readdir(state_->dir) != nullptr) ++entries;
  ::rewinddir(state_->dir);
  return entries;
}

bool FolderReader::NextFile(std::string& name) {
  if (state_->dir == nullptr) return false;
  while (const dirent* entry = ::readdir(state_->dir)) {
    bool plain = entry->d_type == DT_REG;
    // Some file systems report no type, and a link counts by what it points to.
    if (!plain && (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)) {
      // Relative to the open folder, saving a path lookup each.
      struct stat st {};
      plain = ::fstatat(state_->fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (!plain) continue;
    name = entry->d_name;
    return true;
  }
  return false;
}

int FolderReader::OpenForReading(const std::string& name) const {
  return ::openat(state_->fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

}  // namespace tk6200
