#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/SystemRoots.h"

namespace tk6200 {

// What the program may take as a card for raw work: a card image file, a loop device,
// or a removable disk and its partitions. Anything else (a fixed disk, a character
// device, a folder, a named pipe) is refused, and so is every device that holds a
// mounted system file system (/, /boot, /usr or active swap), removable or not.

// The reason why path must not be used as a card, or nothing when it may. A path that
// does not exist is not refused here: opening it tells the user what is wrong.
std::optional<std::string> RefuseCardTarget(const std::string& path, const SystemRoots& roots = {});

// The same for a block device known by its number (tests use made-up system views).
std::optional<std::string> RefuseBlockDevice(const std::string& path, dev_t device,
                                             const SystemRoots& roots = {});

// The system file system (mount point, or "swap") that the block device or one of its
// partitions holds; empty when it holds none.
std::string SystemUseOfDevice(dev_t device, const SystemRoots& roots = {});

}  // namespace tk6200
