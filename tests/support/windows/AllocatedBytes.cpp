#include "support/AllocatedBytes.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace tk6200::test {

// The compressed size is the allocated size of a sparse file.
uint64_t FileAllocatedBytes(const std::string& path) {
  DWORD high = 0;
  const DWORD low = GetCompressedFileSizeW(WideFromUtf8(path).c_str(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  return (uint64_t{high} << 32) | low;
}

}  // namespace tk6200::test
