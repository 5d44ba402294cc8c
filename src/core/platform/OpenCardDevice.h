#pragma once

#include <string>

#include "device/BlockDevice.h"

namespace tk6200 {

// Opens a card by the path the card list gives: a block device (a partition such as
// /dev/sdb1, or a loop device) or a card image file. readWrite false opens read only.
OpenResult OpenCardDevice(const std::string& path, bool readWrite);

// Opens a regular file as a card image (an exclusive flock is the lock).
OpenResult OpenImageDevice(const std::string& path, bool readWrite);

// Unmounts every mount of the block device at path; 0 when nothing is mounted any more
// (an image file or an unmounted device), else an errno value (EBUSY: in use).
int UnmountIfMounted(const std::string& path);

}  // namespace tk6200
