#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk6200 {

// SHA-256 over bytes given in pieces of any size: OpenSSL's where the build has it (it
// uses the processor's SHA instructions), else a small one of our own (the Windows build).
class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  // portable: always our own, whatever the build has (for its tests).
  explicit Sha256(bool portable = false);
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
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
  void* library_ = nullptr;  // OpenSSL's context, when it is used
};

}  // namespace tk6200
