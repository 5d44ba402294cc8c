#pragma once

#include <string>

namespace tk6200 {

// Where the kernel's views of the machine are found. Tests point them at trees of
// their own; everything else uses the defaults.
struct SystemRoots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
  std::string mountInfo = "/proc/self/mountinfo";
  std::string swaps = "/proc/swaps";
};

}  // namespace tk6200
