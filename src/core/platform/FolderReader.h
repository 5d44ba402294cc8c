#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tk6200 {

// The plain files of one folder, in the order the system gives them: sub-folders,
// devices and pipes are passed over, so that reading what is listed never blocks.
// Names are UTF-8 on every system.
class FolderReader {
 public:
  explicit FolderReader(const std::string& folder);
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // False when the folder could not be opened.
  bool IsOpen() const;
  // How many entries the folder holds, files or not (room to reserve for a list of
  // them); the next NextFile starts again at the first.
  std::size_t CountEntries();
  // The name of the next plain file (links followed); false after the last.
  bool NextFile(std::string& name);
  // Opens a file of the folder for reading; a descriptor, or -1 with errno set.
  int OpenForReading(const std::string& name) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tk6200
