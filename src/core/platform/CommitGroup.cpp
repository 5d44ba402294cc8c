#include "platform/CommitGroup.h"

#include <algorithm>
#include <cerrno>

namespace tk6200 {

CommitGroup::CommitGroup(std::string folder)
    : folder_(folder.empty() ? "." : std::move(folder)),
      mostCopies_(CanSyncFileSystem() ? kMostCopies : 1) {}

CommitGroup::~CommitGroup() {
  Commit();
}

bool CommitGroup::Full() const {
  return pending_.size() >= mostCopies_ || bytes_ >= kMostBytes;
}

void CommitGroup::Add(std::unique_ptr<AtomicFileWriter> writer, uint64_t bytes, Done done,
                      Check check) {
  bytes_ += bytes;
  targets_.insert(writer->Target());
  pending_.push_back({std::move(writer), std::move(done), std::move(check)});
}

void CommitGroup::Commit() {
  if (pending_.empty()) return;
  const auto flush = pending_.size() > 1 && SyncFileSystemOf(folder_) == 0
                         ? AtomicFileWriter::Flush::kAlreadyDone
                         : AtomicFileWriter::Flush::kThisFile;
  for (Pending& p : pending_) {
    // The check reads the copy back; after the file system's flush it reads what the
    // disk was given, otherwise what the copy's own flush in Commit will make durable.
    int error = p.check ? p.check(p.writer->TemporaryPath()) : 0;
    if (error == 0) error = p.writer->Commit(AtomicFileWriter::Existing::kKeep, flush);
    p.writer.reset();  // an unrenamed temporary file goes with its writer
    if (p.done) p.done(error);
  }
  if (flush == AtomicFileWriter::Flush::kAlreadyDone)
    for (const std::string& target : targets_) {
      const auto separator = target.find_last_of("/\\");
      SyncFolder(separator == std::string::npos ? "."
                                                : target.substr(0, std::max<size_t>(separator, 1)));
    }
  pending_.clear();
  targets_.clear();
  bytes_ = 0;
}

}  // namespace tk6200
