#pragma once

// A property that must hold for every input. A failure prints one line that names the
// property (the replay script tells known faults from new ones by that line) and aborts,
// which libFuzzer records as a crash with its input.
#define FUZZ_CHECK(condition, property)                                          \
  do {                                                                           \
    if (!(condition)) ::tk6200::fuzz::CheckFailed(property, __FILE__, __LINE__); \
  } while (false)

namespace tk6200::fuzz {

[[noreturn]] void CheckFailed(const char* property, const char* file, int line);

}  // namespace tk6200::fuzz
