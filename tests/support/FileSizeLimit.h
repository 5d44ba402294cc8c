#pragma once

#include <cstdint>
#include <functional>

namespace tk6200::test {

// Runs body in a forked child whose files may not grow past limitBytes, as on a full
// disk: a write beyond the limit fails with EFBIG. Returns body's result (0 to 255), or
// -1 when the child could not run or did not finish normally.
int RunWithFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body);

// Whether the system can limit file sizes so (not on Windows: tests skip there).
bool FileSizeLimitAvailable();

}  // namespace tk6200::test
