/*
 * Asks stat for a file's 512-byte blocks, and returns 0 when stat fails.
 */
#include "support/AllocatedBytes.h"

#include <sys/stat.h>

namespace tk6200::test {

uint64_t FileAllocatedBytes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_blocks) * 512;
}

}  // namespace tk6200::test
