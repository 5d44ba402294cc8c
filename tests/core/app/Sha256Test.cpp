#include <gtest/gtest.h>

#include <string>

#include "app/Sha256.h"

namespace tk6200 {
namespace {

// The FIPS 180-4 examples and the long message of one million 'a'.
struct Vector {
  std::string message;
  const char* digest;
};

TEST(Sha256, KnownDigests) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
       "mnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(Sha256::HexOf(v.message), v.digest) << v.message.size() << " bytes";
    // Our own, which the Windows build uses, whatever this build uses.
    Sha256 portable(true);
    portable.Update(v.message);
    EXPECT_EQ(Sha256::Hex(portable.Finish()), v.digest) << v.message.size() << " bytes";
  }
}

// Pieces of every size round the block and padding boundaries give the digest of the
// whole; and the object starts afresh after Finish.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 31 + 7);
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
    const std::string whole = message.substr(0, length);
    const std::string expected = Sha256::HexOf(whole);
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
      Sha256 hash(true);
      for (size_t at = 0; at < whole.size(); at += piece) hash.Update(whole.substr(at, piece));
      EXPECT_EQ(Sha256::Hex(hash.Finish()), expected) << length << " in " << piece;
      hash.Update(whole);
      EXPECT_EQ(Sha256::Hex(hash.Finish()), expected) << "after Finish";
    }
  }
}

}  // namespace
}  // namespace tk6200
