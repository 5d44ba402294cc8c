#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "card/offload/OffloadSource.h"

namespace tk6200 {

struct UnarchivedFiles {
  std::size_t files = 0;
  uint64_t bytes = 0;
};

// The files of the card that no SHA256SUMS of the archives lists with their hash: what an
// erase would lose. PROFILE.INI and the play lists of the root folder (which this program
// puts there) and empty files are not counted. A card file is read only when some archived
// file has its size.
UnarchivedFiles CountUnarchived(OffloadSource& source, const std::vector<std::string>& archives);

}  // namespace tk6200
