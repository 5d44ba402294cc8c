#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "card/offload/OffloadSource.h"

namespace tk6200 {

inline constexpr const char* kDefaultOffloadName = "{name}";

struct OffloadOptions {
  std::string archive;       // the archive folder; created when missing
  std::string site;          // the first folder level instead of the card's label
  std::string nameTemplate;  // empty: kDefaultOffloadName
  bool dryRun = false;       // plan only: nothing is read beyond the heads, nothing written
};

enum class OffloadResult { kCopied, kAlreadyArchived, kWouldCopy, kFailed };

struct OffloadItem {
  SourceFile file;
  std::string target;  // relative to the archive, with '/' between folders
  std::string sha256;
  OffloadResult result = OffloadResult::kFailed;
  std::string message;  // why it failed
};

struct OffloadSummary {
  std::vector<OffloadItem> items;  // in the order they were handled
  std::vector<std::string> problems;
  std::size_t copied = 0;
  std::size_t alreadyArchived = 0;
  std::size_t damaged = 0;    // of the copied: only as far as readable, into damaged/
  std::size_t recovered = 0;  // of the copied: lost chains, into recovered/
  std::size_t failed = 0;
  uint64_t bytesCopied = 0;
  bool stopped = false;
  std::string error;  // the archive could not be used at all
};

struct OffloadProgressInfo {
  std::size_t filesDone = 0;
  std::size_t filesTotal = 0;
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
  std::string current;  // the file being handled (path on the card)
};
// Told before each file and once at the end; false stops between two files, where every
// copy is whole under its name or not there.
using OffloadProgress = std::function<bool(const OffloadProgressInfo& info)>;

// Copies every file of the card into ARCHIVE/<site or label>/<night>/ (damaged files into
// damaged/, lost recordings into recovered/) under the template's name. Each copy is
// hashed while the card is read, written beside its target, made durable, read back and
// compared, and only then renamed to its name; files already in the archive (same hash)
// are not copied again. Each folder's SHA256SUMS and offload.json are rewritten after
// every group of copies.
OffloadSummary OffloadCard(OffloadSource& source, const OffloadOptions& options,
                           const OffloadProgress& progress = {});

// The summary as one JSON object.
std::string OffloadSummaryJson(const OffloadSummary& summary, const OffloadSource& source,
                               const OffloadOptions& options);

}  // namespace tk6200
