/*
 * Packs a local calendar time into FAT's date and time words, clamping years outside 1980 to 2107.
 */
#include "card/fat/DosTime.h"

namespace tk6200::fat {

DosDateTime ToDosDateTime(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return {0x21, 0, 0};  // 1980-01-01
  DosDateTime out;
  int year = local.tm_year + 1900;
  if (year < 1980) return {0x21, 0, 0};
  if (year > 2107)
    return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
            static_cast<uint16_t>((23 << 11) | (59 << 5) | 29), 100};
  out.date =
      static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  out.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2));
  // The odd second lost by halving is kept here as 100 units of 10 ms: second 37 stores 18 and
  // 100.
  out.tenths = static_cast<uint8_t>((seconds % 2) * 100);
  return out;
}

}  // namespace tk6200::fat
