/*
 * Reports a broken property with its source position on stderr, then aborts the process.
 */
#include "support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace tk6200::fuzz {

void CheckFailed(const char* property, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s\n    at %s:%d\n", property, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tk6200::fuzz
