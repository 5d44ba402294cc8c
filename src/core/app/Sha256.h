#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk6200 {

// SHA-256 over bytes given in pieces of any size. Small and without a library, so that
// every build (the Windows one included) hashes the same way.
class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  void Update(const void* bytes, std::size_t length);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything given; the object starts afresh afterwards.
  Digest Finish();

  // 64 lower-case hexadecimal digits, as sha256sum prints them.
  static std::string Hex(const Digest& digest);
  static std::string HexOf(std::string_view bytes);

 private:
  void Block(const uint8_t* block);
  void Reset();

  std::array<uint32_t, 8> state_{};
  std::array<uint8_t, 64> pending_{};
  std::size_t pendingLength_ = 0;
  uint64_t totalBytes_ = 0;
};

}  // namespace tk6200
