#pragma once

#include <cstdint>
#include <string>

namespace tk6200::test {

// The bytes of disk a file takes (less than its size where it has holes); 0 when the file
// cannot be looked at.
uint64_t FileAllocatedBytes(const std::string& path);

}  // namespace tk6200::test
