// The SHA-256 digest against published values, fed whole and in pieces that cross the blocks'
// edges and the padding's.
#include "output/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace terravex {
namespace {

TEST(Sha256, GivesThePublishedDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  for (const Case& c : {
           Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
           // 56 bytes: the length no longer fits in the block, so the padding takes another.
           Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
           Case{std::string(100000, 'a'),
                "6d1cf22d7cc09b085dfc25ee1a1f3ae0265804c607bc2074ad253bcc82fd81ee"},
       }) {
    SCOPED_TRACE(c.message.size());
    Sha256 whole;
    whole.Add(c.message.data(), c.message.size());
    EXPECT_EQ(whole.HexDigest(), c.digest);
    for (std::size_t piece : {1, 7, 63, 64, 65, 1000}) {
      Sha256 pieces;
      for (std::size_t i = 0; i < c.message.size(); i += piece) {
        pieces.Add(c.message.data() + i, std::min(piece, c.message.size() - i));
      }
      EXPECT_EQ(pieces.HexDigest(), c.digest) << "in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace terravex
