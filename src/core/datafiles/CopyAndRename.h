#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tk6200 {

inline constexpr const char* kCopyFolderTitle = "Please select a folder for storing copied files :";

// The date part of a new name for the recording at `path` ("2010-03-15_12_34_56_"); never
// empty.
std::string MakeDatePrefix(const std::string& path);

// The date part built from a raw date text (what MakeDatePrefix does after reading); a
// path separator or control character in it becomes "_".
std::string DatePrefixFromRaw(const std::string& rawDate);

// The full target path: destination + "/" + prefix + date part + base + suffix + extension;
// empty when that name would not stay directly in the destination folder.
std::string MakeTargetName(const std::string& destination, const std::string& sourcePath,
                           const std::string& prefix, const std::string& suffix, bool withDate);

// The last folder chosen by "Browse" in this process (empty at start).
std::string LastDestinationFolder();
// Remembers a folder as the last destination.
void SetLastDestinationFolder(const std::string& folder);

// The user's documents folder, created when missing; empty when it cannot be told.
std::string DocumentsFolder();

// The destination a new copy dialog starts with: the last destination, else the source
// folder; a text of 3 characters or fewer (empty or a root) gives the documents folder
// (a toolkit that knows the user's documents folder better tells it).
std::string InitialCopyDestination(const std::string& sourceFolder,
                                   std::string (*documentsFolder)() = DocumentsFolder);

// A browsed path as a destination: a file gives its folder.
std::string BrowsedPathToFolder(const std::string& path);

// The folder part of a path ("." for a bare name); for the command line's source folder.
std::string FolderOfPath(const std::string& path);

// The checks of "OK": empty when copying may start, else
// "Directory '...'not found!" or "Destination and source the same!".
std::string CheckCopyDestination(const std::string& destination, const std::string& sourceFolder);

// The check of prefix and suffix: empty when neither holds a path separator, else the
// message that says so.
std::string CheckPrefixAndSuffix(const std::string& prefix, const std::string& suffix);

// Copies the regular file `source` to a new file `target`, written beside it and put in
// place only when complete; fails when the target exists, which is never touched, or is
// empty (a name that left its folder). The modification time is kept. On failure `why`
// gets what failed, why and what to do.
bool CopyFileNoOverwrite(const std::string& source, const std::string& target,
                         std::string* why = nullptr);

// Everything "OK" needs.
struct CopyRequest {
  std::vector<std::string> sources;  // in list order
  std::string sourceFolder;
  std::string destination;
  std::string prefix;
  std::string suffix;
  bool withDate = false;
  // A name template (see NameTemplate); empty: prefix, date, name and suffix as above.
  // Two copies that a template gives one name get "-2", "-3", ... instead.
  std::string nameTemplate;
};

struct CopyOutcome {
  bool ran = false;  // false: a check failed (refusal says which), the dialog stays open
  std::string refusal;
  int copied = 0;
  bool stopped = false;  // keepGoing asked to stop before the last file
  std::string summary;   // "%d files copied to %s", once the copy ran
};

// Asked before each file with how many files have been handled so far; false stops the
// copy there (between two files, where every copy is whole or not there).
using CopyKeepGoing = std::function<bool(size_t handled, size_t total)>;

// Asked after a copy failed, with the message that says so ("Copy of file REC001
// FAILED!\r\n<why>.\r\nContinue copying?"); false stops the copy.
using CopyFailureQuestion = std::function<bool(const std::string& message)>;

// "OK": the checks, then the copy loop (a failure asks whether to go on), then the
// summary. Copies are made durable in groups (one flush of the file system per group,
// then their renames), so each copy is whole under its name or not there at all.
CopyOutcome CopyAndRenameFiles(const CopyRequest& request,
                               const CopyFailureQuestion& goOnAfterFailure,
                               const CopyKeepGoing& keepGoing = {});

}  // namespace tk6200
