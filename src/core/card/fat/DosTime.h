#pragma once

#include <cstdint>
#include <ctime>

namespace tk6200::fat {

// A FAT directory time stamp: local time, two-second steps, years 1980 to 2107.
struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
  uint8_t tenths = 0;  // creation time in 10 ms units beyond the two-second step (0-199)
};

// Times outside the range FAT can store are clamped to its ends.
DosDateTime ToDosDateTime(std::time_t when);

}  // namespace tk6200::fat
