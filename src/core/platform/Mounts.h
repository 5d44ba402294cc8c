#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/SystemRoots.h"

namespace tk6200 {

// One line of /proc/self/mountinfo, as far as unmounting needs it.
struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string mountPoint;  // with the kernel's octal escapes decoded
  std::string source;      // the mount source ("/dev/sdb1", "tmpfs", ...)
};

// The entries of a mountinfo text, in the order given (later ones are mounted on top);
// malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mounts of the block device with the given device number. A mount matches by its
// major:minor or by a source that names the same device (some file systems report a
// device number of their own).
std::vector<MountEntry> MountsOfDevice(dev_t device, const SystemRoots& roots = {});

// Unmounts every mount of the device, topmost first, never lazily; 0 when none is left,
// else the errno of the unmount that failed.
int UnmountDevice(dev_t device, const SystemRoots& roots = {});

}  // namespace tk6200
