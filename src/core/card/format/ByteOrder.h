/*
 * Reads and writes 16-bit and 32-bit values byte by byte, so p needs no alignment, only 2 or 4
 * accessible bytes.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// FAT structures are little-endian whatever the host is.
namespace tk6200::fatfmt {

inline uint16_t GetLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
// Keeps the low 16 bits and drops the rest: 0x12345 is stored as 45 23.
inline void PutLe16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace tk6200::fatfmt
