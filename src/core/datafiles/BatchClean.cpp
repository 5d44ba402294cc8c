#include "datafiles/BatchClean.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <set>

#include "platform/AtomicFileWriter.h"
#include "platform/FileSystemCalls.h"

namespace tk6200 {
namespace {

// Copies written but not yet renamed: a batch waits for the disk once per group instead
// of twice per copy. A group is small enough that a stop or a crash loses little work
// (only hidden temporary files, never a target) and that its open files stay well within
// a process's limit. Where the system cannot flush a whole file system, every copy is a
// group of its own and flushes itself.
constexpr std::size_t kMostCopiesPerGroup = 256;
constexpr uint64_t kMostBytesPerGroup = 256ull << 20;

class CommitGroup {
 public:
  CommitGroup(std::string folder, BatchCleanOutcome& outcome)
      : folder_(std::move(folder)),
        outcome_(outcome),
        mostCopies_(CanSyncFileSystem() ? kMostCopiesPerGroup : 1) {}

  bool Holds(const std::string& target) const { return targets_.count(target) != 0; }
  bool Full() const { return pending_.size() >= mostCopies_ || bytes_ >= kMostBytesPerGroup; }

  void Add(std::size_t item, std::unique_ptr<AtomicFileWriter> writer) {
    struct stat st {};
    if (::fstat(writer->Fd(), &st) == 0) bytes_ += static_cast<uint64_t>(st.st_size);
    targets_.insert(writer->Target());
    pending_.push_back({item, std::move(writer)});
  }

  // Makes the group's copies durable, then renames each to its target; an existing
  // target is never replaced.
  void Commit() {
    if (pending_.empty()) return;
    const auto flush = SyncFileSystemOf(folder_) == 0 ? AtomicFileWriter::Flush::kAlreadyDone
                                                      : AtomicFileWriter::Flush::kThisFile;
    for (Pending& p : pending_) {
      BatchCleanItem& item = outcome_.items[p.item];
      const int rc = p.writer->Commit(AtomicFileWriter::Existing::kKeep, flush);
      if (rc == EEXIST)
        item.result = {false, "File '" + item.target + "' already exists!"};
      else if (rc != 0)
        item.result = {false, CleanWriteMessage(item.target)};
      else
        ++outcome_.cleaned;
    }
    if (flush == AtomicFileWriter::Flush::kAlreadyDone) SyncFolder(folder_);
    pending_.clear();
    targets_.clear();
    bytes_ = 0;
  }

 private:
  struct Pending {
    std::size_t item;
    std::unique_ptr<AtomicFileWriter> writer;
  };
  std::string folder_;
  BatchCleanOutcome& outcome_;
  std::vector<Pending> pending_;
  const std::size_t mostCopies_;
  std::set<std::string> targets_;
  uint64_t bytes_ = 0;
};

}  // namespace

BatchCleanOutcome CleanIntoFolder(const std::vector<std::string>& sources,
                                  const std::string& folder, CleanMetadata metadata,
                                  const BatchCleanProgress& progress, unsigned timeExpansion) {
  BatchCleanOutcome outcome;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  CommitGroup group(folder.empty() ? "." : folder, outcome);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (progress && !progress(i, sources.size(), sources[i])) {
      group.Commit();  // what was written before the stop is kept
      outcome.stopped = true;
      return outcome;
    }
    BatchCleanItem item{sources[i], prefix + SuggestCleanName(sources[i]), {}};
    auto writer = std::make_unique<AtomicFileWriter>(item.target);
    struct stat st {};
    // Two recordings of one name (from two folders) would make one target.
    if (LinkStatPath(item.target, &st) == 0 || group.Holds(writer->Target())) {
      item.result = {false, "File '" + item.target + "' already exists!"};
      outcome.items.push_back(std::move(item));
      continue;
    }
    item.result = WriteCleanCopy(item.source, item.target, metadata, {}, *writer, timeExpansion);
    outcome.items.push_back(std::move(item));
    if (!outcome.items.back().result.ok) continue;
    group.Add(outcome.items.size() - 1, std::move(writer));
    if (group.Full()) group.Commit();
  }
  group.Commit();
  if (progress) progress(sources.size(), sources.size(), {});
  return outcome;
}

}  // namespace tk6200
