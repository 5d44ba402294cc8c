#include "datafiles/BatchClean.h"

#include <sys/stat.h>

#include "platform/FileSystemCalls.h"

namespace tk6200 {

BatchCleanOutcome CleanIntoFolder(const std::vector<std::string>& sources,
                                  const std::string& folder, CleanMetadata metadata,
                                  const BatchCleanProgress& progress) {
  BatchCleanOutcome outcome;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (progress && !progress(i, sources.size(), sources[i])) {
      outcome.stopped = true;
      return outcome;
    }
    BatchCleanItem item{sources[i], prefix + SuggestCleanName(sources[i]), {}};
    struct stat st {};
    if (LinkStatPath(item.target, &st) == 0)
      item.result = {false, "File '" + item.target + "' already exists!"};
    else
      item.result = CleanDataFile(item.source, item.target, false, metadata);
    if (item.result.ok) ++outcome.cleaned;
    outcome.items.push_back(std::move(item));
  }
  if (progress) progress(sources.size(), sources.size(), {});
  return outcome;
}

}  // namespace tk6200
