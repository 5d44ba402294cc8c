#include "support/TempDir.h"

namespace tk6200::test {

// The peer tools (mkfs.fat, fsck.fat, mtools) and the POSIX shell are Linux programs:
// on Windows no command runs, and the tests that need one skip. The Windows build is
// compared with those tools from the Linux side (scripts/windows-compare.sh).
int RunCommand(const std::string&, std::string* output) {
  if (output != nullptr) output->clear();
  return -1;
}

}  // namespace tk6200::test
