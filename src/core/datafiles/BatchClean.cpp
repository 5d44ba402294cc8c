/*
 * Cleans a list of recordings into one folder, going on past those that fail. Each copy is first
 * written to a temporary file, then handed to a commit group that gives it its final name together
 * with others. An item's result is therefore provisional until its group commits, when the
 * callback counts the copy or turns the result into a failure.
 */
#include "datafiles/BatchClean.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/AtomicFileWriter.h"
#include "platform/CommitGroup.h"
#include "platform/FileSystemCalls.h"

namespace tk6200 {
namespace {

// Told the fate of a written copy by its group: it stands under its name, or why not.
CommitGroup::Done CommittedItem(BatchCleanOutcome& outcome, std::size_t index) {
  // Keeps an index, not a pointer to the item: later push_backs may move the items before the
  // group commits.
  return [&outcome, index](int error) {
    BatchCleanItem& item = outcome.items[index];
    // The name was free when checked but taken by the time of the commit.
    if (error == EEXIST)
      item.result = {false, "File '" + item.target + "' already exists!"};
    else if (error != 0)
      item.result = {false, CleanWriteMessage(item.target)};
    else
      ++outcome.cleaned;
  };
}

}  // namespace

BatchCleanOutcome CleanIntoFolder(const std::vector<std::string>& sources,
                                  const std::string& folder, CleanMetadata metadata,
                                  const BatchCleanProgress& progress,
                                  const GuanoSettings& settings) {
  BatchCleanOutcome outcome;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  CommitGroup group(folder);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (progress && !progress(i, sources.size(), sources[i])) {
      group.Commit();  // what was written before the stop is kept
      outcome.stopped = true;
      return outcome;
    }
    BatchCleanItem item{sources[i], prefix + SuggestCleanName(sources[i]), {}};
    // Made before the check because Holds needs its Target(); the temporary file is opened only in
    // WriteCleanCopy.
    auto writer = std::make_unique<AtomicFileWriter>(item.target);
    struct stat st {};
    // Two recordings of one name (from two folders) would make one target.
    if (LinkStatPath(item.target, &st) == 0 || group.Holds(writer->Target())) {
      item.result = {false, "File '" + item.target + "' already exists!"};
      outcome.items.push_back(std::move(item));
      continue;
    }
    item.result = WriteCleanCopy(item.source, item.target, metadata, {}, *writer, settings);
    outcome.items.push_back(std::move(item));
    // Dropping the writer here removes its temporary file, so a failed copy never joins the group.
    if (!outcome.items.back().result.ok) continue;
    uint64_t bytes = 0;
    if (::fstat(writer->Fd(), &st) == 0) bytes = static_cast<uint64_t>(st.st_size);
    group.Add(std::move(writer), bytes, CommittedItem(outcome, outcome.items.size() - 1));
    if (group.Full()) group.Commit();
  }
  // Commits the last group, which may not have filled up.
  group.Commit();
  if (progress) progress(sources.size(), sources.size(), {});
  return outcome;
}

}  // namespace tk6200
