// The SHA-256 digest against published values, fed whole and in pieces that cross the blocks'
// edges and the padding's.
#include "output/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace terravex {
namespace {

constexpr Sha256::Compression kCompressions[] = {Sha256::Compression::Best,
                                                 Sha256::Compression::Portable};

std::string NameOf(Sha256::Compression compression) {
  return compression == Sha256::Compression::Best ? "best" : "portable";
}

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
    for (Sha256::Compression compression : kCompressions) {
      SCOPED_TRACE(std::to_string(c.message.size()) + " bytes, " + NameOf(compression));
      Sha256 whole(compression);
      whole.Add(c.message.data(), c.message.size());
      EXPECT_EQ(whole.HexDigest(), c.digest);
      for (std::size_t piece : {1, 7, 63, 64, 65, 1000}) {
        Sha256 pieces(compression);
        for (std::size_t i = 0; i < c.message.size(); i += piece) {
          pieces.Add(c.message.data() + i, std::min(piece, c.message.size() - i));
        }
        EXPECT_EQ(pieces.HexDigest(), c.digest) << "in pieces of " << piece;
      }
    }
  }
}

TEST(Sha256, TheProcessorsInstructionsAgreeWithThePortableCode) {
  // Bytes of every value at every place, in messages of every length up to four blocks.
  if (!Sha256::HasShaInstructions()) GTEST_SKIP() << "this processor has no SHA instructions";
  std::mt19937 random(38);
  std::string message;
  for (std::size_t length = 0; length <= 256; ++length) {
    Sha256 best(Sha256::Compression::Best);
    Sha256 portable(Sha256::Compression::Portable);
    best.Add(message.data(), message.size());
    portable.Add(message.data(), message.size());
    ASSERT_EQ(best.HexDigest(), portable.HexDigest()) << length << " bytes";
    message += static_cast<char>(random());
  }
}

}  // namespace
}  // namespace terravex
