#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/CleanFile.h"

namespace tk6200 {

// One recording of a batch and what became of it.
struct BatchCleanItem {
  std::string source;
  std::string target;
  CleanResult result;
};

struct BatchCleanOutcome {
  std::vector<BatchCleanItem> items;  // the recordings tried, in order
  std::size_t cleaned = 0;
  bool stopped = false;  // the progress callback asked to stop before the end
};

// Told before each recording (done of total, the recording's path) and once at the end
// (done == total); returning false stops the batch before the next recording.
using BatchCleanProgress =
    std::function<bool(std::size_t done, std::size_t total, const std::string& source)>;

// Cleans every recording into `folder` under its "_c" name. An existing file of that name
// is never overwritten: the recording fails with "File '...' already exists!". The copies
// are written to temporary files and made durable and renamed in groups (one wait for
// the disk per group); a copy is in `cleaned` only once it stands under its name.
BatchCleanOutcome CleanIntoFolder(const std::vector<std::string>& sources,
                                  const std::string& folder, CleanMetadata metadata,
                                  const BatchCleanProgress& progress = {},
                                  unsigned timeExpansion = 1);

}  // namespace tk6200
