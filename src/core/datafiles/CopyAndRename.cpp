#include "datafiles/CopyAndRename.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/NameTemplate.h"
#include "datafiles/PathText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/CommitGroup.h"
#include "platform/FileErrorText.h"
#include "platform/FileSystemCalls.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Shared by every copy dialog of the process; never saved.
std::string& LastDestination() {
  static std::string folder;
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && StatPath(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The date digits YYMMDD of a raw date text as "20YY-MM-DD".
std::string DatePart(const std::string& s) {
  return "20" + s.substr(0, 2) + "-" + s.substr(2, 2) + "-" + s.substr(4, 2);
}

}  // namespace

std::string DatePrefixFromRaw(const std::string& rawDate) {
  // The text is cut at byte positions: a byte beyond ASCII (part of a character of two or
  // three bytes) would be cut apart, so it stands as "_" like any other stray character.
  std::string s = rawDate;
  for (char& c : s)
    if (static_cast<unsigned char>(c) >= 0x80) c = '_';
  if (s.find(':') != std::string::npos) {
    for (char& c : s)
      if (c == ':') c = '_';
    // A colon form too short to hold a time keeps what it has of the date.
    if (s.size() >= 7)
      s = DatePart(s) + "_" + s.substr(7);
    else if (s.size() == 6)
      s = DatePart(s);
  } else if (s.size() >= 12) {
    s = DatePart(s) + "_" + s.substr(6, 2) + "_" + s.substr(8, 2) + "_" + s.substr(10, 2);
  } else if (s.size() >= 6) {
    s = DatePart(s);
  }
  // The date text comes from the file: it must not lead the copy out of the chosen
  // folder or put control characters into a name.
  for (char& c : s)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return s + "_";
}

std::string MakeDatePrefix(const std::string& path) {
  return DatePrefixFromRaw(ReadDataFileHeader(path).recordingDate);
}

std::string MakeTargetName(const std::string& destination, const std::string& sourcePath,
                           const std::string& prefix, const std::string& suffix, bool withDate) {
  std::string name = CopySourceName(sourcePath);
  auto dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string date = withDate ? MakeDatePrefix(sourcePath) : std::string();
  return PathInFolder(destination, prefix + date + base + suffix + extension);
}

std::string LastDestinationFolder() {
  return LastDestination();
}

void SetLastDestinationFolder(const std::string& folder) {
  LastDestination() = folder;
}

std::string DocumentsFolder() {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
  if (!home || !*home) return {};
  std::filesystem::path documents = std::filesystem::path(home) / "Documents";
#else
  std::filesystem::path documents;
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) {
    documents = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    documents = std::filesystem::path(home) / "Documents";
  }
#endif
  std::error_code error;
  std::filesystem::create_directories(documents, error);
  if (error || !std::filesystem::is_directory(documents, error)) return {};
  return documents.string();
}

std::string InitialCopyDestination(const std::string& sourceFolder,
                                   std::string (*documentsFolder)()) {
  std::string folder = LastDestination();
  if (folder.empty()) folder = sourceFolder;
  // An empty text or a root is no place to pour copies into.
  if (folder.size() <= 3) folder = documentsFolder();
  return folder;
}

std::string BrowsedPathToFolder(const std::string& path) {
  if (IsFolder(path)) return path;
  auto last = path.find_last_of(kPathSeparators);
  if (last == std::string::npos) return path;
  if (last == 0) return path.substr(0, 1);
  return path.substr(0, last);
}

std::string FolderOfPath(const std::string& path) {
  return FolderPart(path);
}

std::string CheckCopyDestination(const std::string& destination, const std::string& sourceFolder) {
  if (!IsFolder(destination)) return "Directory '" + destination + "'not found!";
  if (destination == sourceFolder) return "Destination and source the same!";
  return {};
}

std::string CheckPrefixAndSuffix(const std::string& prefix, const std::string& suffix) {
  for (const std::string* text : {&prefix, &suffix}) {
    const bool leaves = std::any_of(text->begin(), text->end(), [](char c) {
      return IsPathSeparator(c) || c == '\0' || (kWindows && c == ':');
    });
    if (leaves)
      return std::string(text == &prefix ? "Prefix" : "Suffix") + " '" + *text +
             "' holds a path separator: the copies must stay in the destination folder. "
             "Remove it, or choose the folder as destination.";
  }
  return {};
}

bool CopyFileNoOverwrite(const std::string& source, const std::string& target, std::string* why) {
  auto fail = [why](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  if (target.empty()) return fail("its new name would lead out of the destination folder");
  // Only a regular file is copied, so a FIFO never blocks the loop; the copy appears
  // under its name only when complete.
  RegularFileReader in;
  if (int error = in.Open(source); error != 0)
    return fail("reading " + source + ": " + FileErrorText(error));
  AtomicFileWriter out(target);
  if (int error = out.Open(); error != 0)
    return fail("writing " + target + ": " + FileErrorText(error));
  if (!CopyFileTail(in.Fd(), 0, out.Fd(), 0)) {
    const int error = errno != 0 ? errno : EIO;
    return fail("copying to " + target + ": " + FileErrorText(error));
  }
  // A copy keeps the source's times; not being able to set them is no failure.
  CopyFileTimes(in.Fd(), out.Fd());
  if (int error = out.Commit(AtomicFileWriter::Existing::kKeep); error != 0) {
    if (error == EEXIST) return fail(target + " exists already and was left as it is");
    return fail("writing " + target + ": " + FileErrorText(error));
  }
  return true;
}

namespace {

// The target of one source: the classic name form, or the template's name with the first
// free number where the name is taken on the disk or by a copy of the pending group.
std::optional<std::string> TargetFor(const CopyRequest& request, const std::string& source,
                                     const CommitGroup& group) {
  if (request.nameTemplate.empty())
    return MakeTargetName(request.destination, source, request.prefix, request.suffix,
                          request.withDate);
  NameFields fields;
  fields.name = CopySourceName(source);
  fields.rawDate = ReadDataFileHeader(source).recordingDate;
  fields.prefix = request.prefix;
  fields.suffix = request.suffix;
  const std::string folder = request.destination + kPathSeparator;
  auto name = FirstFreeName(
      NameTemplate{request.nameTemplate}.Expand(fields), [&](const std::string& candidate) {
        struct stat st {};
        return LinkStatPath(folder + candidate, &st) == 0 || group.Holds(folder + candidate);
      });
  if (!name) return std::nullopt;
  return folder + *name;
}

// Writes the copy beside its target; the open writer, or nothing with the reason in *why.
std::unique_ptr<AtomicFileWriter> WriteCopy(const std::string& source, const std::string& target,
                                            uint64_t* bytes, std::string* why) {
  // Only a regular file is copied, so a FIFO never blocks the loop.
  RegularFileReader in;
  if (int error = in.Open(source); error != 0) {
    *why = "reading " + source + ": " + FileErrorText(error);
    return nullptr;
  }
  auto out = std::make_unique<AtomicFileWriter>(target);
  if (int error = out->Open(); error != 0) {
    *why = "writing " + target + ": " + FileErrorText(error);
    return nullptr;
  }
  if (!CopyFileTail(in.Fd(), 0, out->Fd(), 0)) {
    const int error = errno != 0 ? errno : EIO;
    *why = "copying to " + target + ": " + FileErrorText(error);
    return nullptr;
  }
  CopyFileTimes(in.Fd(), out->Fd());
  *bytes = in.Size();
  return out;
}

}  // namespace

CopyOutcome CopyAndRenameFiles(const CopyRequest& request, const CopyFailureQuestion& askGoOn,
                               const CopyKeepGoing& keepGoing) {
  CopyOutcome outcome;
  outcome.refusal = CheckCopyDestination(request.destination, request.sourceFolder);
  if (outcome.refusal.empty())
    outcome.refusal = CheckPrefixAndSuffix(request.prefix, request.suffix);
  if (!outcome.refusal.empty()) return outcome;
  if (std::string problem = NameTemplate{request.nameTemplate}.Check();
      !request.nameTemplate.empty() && !problem.empty()) {
    outcome.refusal = "Name template '" + request.nameTemplate + "': " + problem;
    return outcome;
  }
  outcome.ran = true;
  // A failure asks whether to go on; false when the person said no.
  auto goOnAfterFailure = [&askGoOn](const std::string& source, const std::string& why) {
    std::string name = CopySourceName(source);
    std::string base = name.substr(0, name.find_last_of('.'));
    return askGoOn("Copy of file " + base + " FAILED!\r\n" + why + ".\r\nContinue copying?");
  };
  CommitGroup group(request.destination);
  std::vector<std::pair<std::string, std::string>> failedInCommit;  // source, why
  auto commit = [&]() {
    group.Commit();
    bool goOn = true;
    for (const auto& [source, why] : failedInCommit) goOn = goOn && goOnAfterFailure(source, why);
    failedInCommit.clear();
    return goOn;
  };
  size_t handled = 0;
  for (const std::string& source : request.sources) {
    if (keepGoing && !keepGoing(handled, request.sources.size())) {
      outcome.stopped = true;
      break;
    }
    ++handled;
    std::optional<std::string> target = TargetFor(request, source, group);
    uint64_t bytes = 0;
    std::string why;
    std::unique_ptr<AtomicFileWriter> copy;
    // No name replaces a file, nor a copy of the same group (the rename checks again).
    struct stat st {};
    if (!target)
      why = "the name template gives it no free name in the destination folder";
    else if (target->empty())
      why = "its new name would lead out of the destination folder";
    else if (group.Holds(*target) || LinkStatPath(*target, &st) == 0)
      why = *target + " exists already and was left as it is";
    else
      copy = WriteCopy(source, *target, &bytes, &why);
    if (!copy) {
      if (!goOnAfterFailure(source, why)) break;
      continue;
    }
    group.Add(
        std::move(copy), bytes, [&outcome, &failedInCommit, source, target = *target](int error) {
          if (error == 0)
            ++outcome.copied;
          else if (error == EEXIST)
            failedInCommit.emplace_back(source, target + " exists already and was left as it is");
          else
            failedInCommit.emplace_back(source, "writing " + target + ": " + FileErrorText(error));
        });
    if (group.Full() && !commit()) break;
  }
  commit();
  outcome.summary = std::to_string(outcome.copied) + " files copied to " + request.destination;
  return outcome;
}

}  // namespace tk6200
