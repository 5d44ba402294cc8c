#include "platform/CardTargetPolicy.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/LinuxBlockDevice.h"
#include "platform/Mounts.h"

namespace tk6200 {
namespace {

constexpr unsigned kLoopMajor = 7;

bool IsSystemMountPoint(const std::string& mountPoint) {
  return mountPoint == "/" || mountPoint == "/usr" || mountPoint == "/boot" ||
         mountPoint.rfind("/boot/", 0) == 0 || mountPoint.rfind("/usr/", 0) == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The device numbers of the active swap devices (swap files are left out: they live
// on a file system that the mounts already account for).
std::vector<dev_t> SwapDevices(const SystemRoots& roots) {
  std::vector<dev_t> devices;
  std::istringstream lines(ReadWhole(roots.swaps));
  std::string line;
  std::getline(lines, line);  // heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string path, type;
    if (!(fields >> path >> type) || type != "partition") continue;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) devices.push_back(st.st_rdev);
  }
  return devices;
}

// True when `other` is `device` itself, or a partition of the whole disk `device`.
bool SameOrPartitionOf(dev_t other, dev_t device, const std::string& deviceDisk,
                       const SystemRoots& roots) {
  if (other == device) return true;
  if (deviceDisk.empty()) return false;
  // device is a whole disk only when its own name is the disk name.
  return WholeDiskName(other, roots) == deviceDisk;
}

bool IsRemovableDisk(const std::string& disk, const SystemRoots& roots) {
  std::ifstream in(roots.sysfs + "/block/" + disk + "/removable");
  int value = 0;
  return (in >> value) && value == 1;
}

}  // namespace

std::string SystemUseOfDevice(dev_t device, const SystemRoots& roots) {
  // A whole disk holds what its partitions hold; a partition only what it holds itself.
  std::string disk = WholeDiskName(device, roots);
  std::string wholeDisk;
  if (!disk.empty()) {
    std::ifstream dev(roots.sysfs + "/block/" + disk + "/dev");
    unsigned major = 0, minor = 0;
    char colon = 0;
    if ((dev >> major >> colon >> minor) && ::makedev(major, minor) == device) wholeDisk = disk;
  }
  for (const auto& mount : ParseMountInfo(ReadWhole(roots.mountInfo))) {
    if (!IsSystemMountPoint(mount.mountPoint)) continue;
    dev_t mounted = ::makedev(mount.major, mount.minor);
    struct stat st {};
    bool sourceIsDevice = ::stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
    if (SameOrPartitionOf(mounted, device, wholeDisk, roots) ||
        (sourceIsDevice && SameOrPartitionOf(st.st_rdev, device, wholeDisk, roots)))
      return mount.mountPoint;
  }
  for (dev_t swap : SwapDevices(roots))
    if (SameOrPartitionOf(swap, device, wholeDisk, roots)) return "swap";
  return {};
}

std::optional<std::string> RefuseBlockDevice(const std::string& path, dev_t device,
                                             const SystemRoots& roots) {
  if (std::string use = SystemUseOfDevice(device, roots); !use.empty())
    return path + " holds the system's " + (use == "swap" ? "swap space" : "file system " + use) +
           ": it is never used as a memory card.";
  if (::major(device) == kLoopMajor) return std::nullopt;
  std::string disk = WholeDiskName(device, roots);
  if (disk.rfind("loop", 0) == 0) return std::nullopt;  // a partition of a loop device
  if (!disk.empty() && IsRemovableDisk(disk, roots)) return std::nullopt;
  return path +
         " is not a removable disk: only memory cards in a card reader, loop devices and card "
         "image files are written to.";
}

std::optional<std::string> RefuseCardTarget(const std::string& path, const SystemRoots& roots) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISBLK(st.st_mode)) return RefuseBlockDevice(path, st.st_rdev, roots);
  return path + " is neither a card image file nor a block device.";
}

}  // namespace tk6200
