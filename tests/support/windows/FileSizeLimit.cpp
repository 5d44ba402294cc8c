#include "support/FileSizeLimit.h"

namespace tk6200::test {

// Windows has no limit on the size of a process's files to fork under.
int RunWithFileSizeLimit(uint64_t, const std::function<int()>&) {
  return -1;
}

bool FileSizeLimitAvailable() {
  return false;
}

}  // namespace tk6200::test
