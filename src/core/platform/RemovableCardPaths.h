#pragma once

#include <string>
#include <vector>

#include "platform/SystemRoots.h"

namespace tk6200 {

// The device paths of the drives that may hold a card, in the order the system gives them.
// Linux: the removable disks (/sys/block/*/removable = 1, optical drives left out) and
// their partitions, disk first, then its partitions. Windows: the drive names ("E:") of
// every drive that is not fixed, remote or optical.
std::vector<std::string> RemovableCardPaths(const SystemRoots& roots = {});

}  // namespace tk6200
