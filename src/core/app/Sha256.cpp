/*
 * Computes SHA-256 piece by piece through one of two engines, chosen in the constructor and kept
 * for the object's life. With library_ set, Update and Finish pass the work to that OpenSSL
 * context. Otherwise Update cuts the input into 64-byte blocks, keeps the remainder in pending_,
 * and Block folds each full one into state_. Finish leaves either engine ready for a new message.
 */
#include "app/Sha256.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#ifdef TK6200_WITH_LIBCRYPTO
#include <dlfcn.h>
#include <openssl/evp.h>
#endif

namespace tk6200 {
namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, because a shift by 32 bits is undefined.
constexpr uint32_t Rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

#ifdef TK6200_WITH_LIBCRYPTO
// OpenSSL is opened on the first digest, not linked: loading and relocating it took 4 ms of
// every command, and only the offload digests anything.
struct Crypto {
  decltype(&EVP_MD_CTX_new) contextNew = nullptr;
  decltype(&EVP_MD_CTX_free) contextFree = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) finish = nullptr;

  // The library handle is never closed: the function pointers stay in use until the program ends.
  Crypto() {
    void* library = dlopen(TK6200_LIBCRYPTO_NAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    auto find = [library](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      return function != nullptr;
    };
    // Usable looks at contextNew alone, so one missing function has to clear it even though its
    // own lookup succeeded.
    if (!(find(contextNew, "EVP_MD_CTX_new") && find(contextFree, "EVP_MD_CTX_free") &&
          find(sha256, "EVP_sha256") && find(init, "EVP_DigestInit_ex") &&
          find(update, "EVP_DigestUpdate") && find(finish, "EVP_DigestFinal_ex")))
      contextNew = nullptr;  // not usable: our own digest instead
  }
  bool Usable() const { return contextNew != nullptr; }
};

// The static makes the load happen once; a failed attempt is remembered too and not repeated.
const Crypto& OpenSsl() {
  static const Crypto crypto;
  return crypto;
}
#endif

}  // namespace

Sha256::Sha256(bool portable) {
#ifdef TK6200_WITH_LIBCRYPTO
  if (!portable && OpenSsl().Usable()) {
    const Crypto& crypto = OpenSsl();
    EVP_MD_CTX* context = crypto.contextNew();
    if (context != nullptr && crypto.init(context, crypto.sha256(), nullptr) == 1)
      library_ = context;
    else
      crypto.contextFree(context);
  }
#else
  (void)portable;
#endif
  Reset();
}

Sha256::~Sha256() {
#ifdef TK6200_WITH_LIBCRYPTO
  if (library_ != nullptr) OpenSsl().contextFree(static_cast<EVP_MD_CTX*>(library_));
#endif
}

void Sha256::Reset() {
  state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  pendingLength_ = 0;
  totalBytes_ = 0;
}

void Sha256::Block(const uint8_t* block) {
  uint32_t w[64];
  // Words are read high byte first whatever the processor's byte order: 61 62 63 80 becomes
  // 0x61626380.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
           uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
    const uint32_t choice = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + choice + kRound[i] + w[i];
    const uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The old state is added to the result of the rounds, which chains each block to the ones before
  // it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Update(const void* bytes, std::size_t length) {
#ifdef TK6200_WITH_LIBCRYPTO
  if (library_ != nullptr) {
    OpenSsl().update(static_cast<EVP_MD_CTX*>(library_), bytes, length);
    return;
  }
#endif
  const auto* in = static_cast<const uint8_t*>(bytes);
  totalBytes_ += length;
  if (pendingLength_ > 0) {
    // Tops up a started block first. With 60 bytes pending and 10 given, 4 complete the block and
    // the other 6 become the new remainder.
    const std::size_t take = std::min(length, pending_.size() - pendingLength_);
    std::memcpy(pending_.data() + pendingLength_, in, take);
    pendingLength_ += take;
    in += take;
    length -= take;
    // Without this return, the last line would set pendingLength_ to 0 and lose the bytes just
    // stored.
    if (pendingLength_ < pending_.size()) return;
    Block(pending_.data());
    pendingLength_ = 0;
  }
  // Whole blocks are hashed straight from the caller's memory, with no copy through pending_.
  for (; length >= 64; in += 64, length -= 64) Block(in);
  if (length > 0) std::memcpy(pending_.data(), in, length);
  pendingLength_ = length;
}

Sha256::Digest Sha256::Finish() {
#ifdef TK6200_WITH_LIBCRYPTO
  if (library_ != nullptr) {
    Digest digest{};
    auto* context = static_cast<EVP_MD_CTX*>(library_);
    const Crypto& crypto = OpenSsl();
    crypto.finish(context, digest.data(), nullptr);
    // Starts the context again, as Reset does for the portable code.
    crypto.init(context, crypto.sha256(), nullptr);
    return digest;
  }
#endif
  // Taken before padding, because the Update calls below also add to totalBytes_.
  const uint64_t bits = totalBytes_ * 8;
  static constexpr uint8_t kPad[64] = {0x80};
  // Padding must end 8 bytes short of a block, leaving room for the bit count. With 3 bytes
  // pending, 53 are added to reach 56; with 60 pending, 60 are added to reach 120, which spills
  // into a second block. The result runs from 1 to 64, so kPad is long enough and its 0x80 marker
  // is always included.
  const std::size_t padLength = pendingLength_ < 56 ? 56 - pendingLength_ : 120 - pendingLength_;
  Update(kPad, padLength);
  uint8_t length[8];
  // The bit count goes in high byte first: a 3-byte message ends in seven zero bytes and 0x18.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Update(length, sizeof length);
  Digest digest{};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  Reset();
  return digest;
}

std::string Sha256::Hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string Sha256::HexOf(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes);
  return Hex(hash.Finish());
}

}  // namespace tk6200
