// The same run gives the same bytes on every system the tool is built for: names in UTF-8 with
// letters beyond ASCII, answers ended by CR LF, and the whole listing and map of each bundled
// sample, which must equal the ones kept in tests/expected (made by the Linux build). The
// suites of both builds run these tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::EndsWith;
using terravex::testkit::ReadWholeFile;
using terravex::testkit::Utf8Name;
using terravex::testkit::Utf8Path;
using Names = std::vector<std::string>;
using Outcome = terravex::testkit::ScriptedOutcome;

const fs::path kSourceDir = TERRAVEX_SOURCE_DIR;
// The date and the time open the first line of a listing and the second of a map.
constexpr std::size_t kDateAndTime = 22;
constexpr std::size_t kMapOpening = 2;  // the map's empty first line

class SameBytesTest : public terravex::testkit::ScriptedRunTest {
 protected:
  SameBytesTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

TEST_F(SameBytesTest, NamesBeyondAsciiAreListedTypedAndOpened) {
  // The run's folder, the scenery file and the folder typed in its name hold letters beyond
  // ASCII; the listing column counts their bytes.
  work_ /= Utf8Path("Höhenzüge");
  fs::create_directory(work_);
  fs::create_directory(work_ / Utf8Path("Täler"));
  AddScenery("Zürich.scn", "\x12\x05\x04");
  AddScenery("Täler/Grünau.scn", "\x04\x04");
  Outcome out = Run("SCN\nZürich\n1\n9\n");
  EXPECT_EQ(out.status, 0) << out.console;
  EXPECT_NE(out.console.find("\n" + Utf8Name(work_) + "\nZürich .scn      \n"), std::string::npos)
      << out.console;
  EXPECT_NE(out.console.find("Decoded data will be written to - ZüRICH.COD\n"), std::string::npos);
  EXPECT_EQ(FolderNames(), (Names{"Täler", "Zürich.cod", "Zürich.map", "Zürich.scn"}));
  EXPECT_NE(ReadWholeFile(work_ / Utf8Path("Zürich.cod")).find("Decode for Zürich"),
            std::string::npos);

  out = Run("SCN\nTäler/Grünau\n1\n9\n");
  EXPECT_EQ(out.status, 0) << out.console;
  EXPECT_TRUE(EndsWith(ReadWholeFile(work_ / Utf8Path("Täler/Grünau.cod")), "$1      | 04 04 "));
}

TEST_F(SameBytesTest, AnswersEndedByCrLfAreTakenWithoutTheCarriageReturn) {
  AddScenery("strip.scn", "\x12\x05\x04");
  Outcome out = Run("scn\r\nstrip\r\n1\r\n9\r\n");
  EXPECT_EQ(out.status, 0) << out.console;
  EXPECT_EQ(out.console.find('\r'), std::string::npos) << "a carriage return was echoed";
  EXPECT_TRUE(EndsWith(out.console,
                       "? 1\nStop Decoding at (\?\?\?\?\?)  ? 9\n"
                       "P =  1        $1\nP =  3        $3\n"));
  EXPECT_EQ(FolderNames(), (Names{"strip.cod", "strip.map", "strip.scn"}));
}

// When a change of the tool changes these listings on purpose, the expected files are made
// again with the Linux build, from the repository's top folder, and read through once more:
//   cd samples && printf 'SCN\nlake\n1\n3072\n' | ../build/terravex > /dev/null
//   printf 'SC1\nvalley\n1\n2048\n' | ../build/terravex > /dev/null
//   mv lake.cod lake.map valley.cod valley.map ../tests/expected/
TEST_F(SameBytesTest, ListingAndMapOfEachSampleAreTheExpectedBytes) {
  struct Sample {
    std::string base, file, answers;
  };
  const Sample samples[] = {
      {"lake", "lake.scn", "SCN\nlake\n1\n3072\n"},
      {"valley", "valley.sc1", "SC1\nvalley\n1\n2048\n"},
  };
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.file);
    AddScenery(sample.file, ReadWholeFile(kSourceDir / "samples" / sample.file));
    Outcome out = Run(sample.answers);
    ASSERT_EQ(out.status, 0) << out.console;
    const fs::path expected = kSourceDir / "tests" / "expected";
    std::string listing = ReadWholeFile(work_ / (sample.base + ".cod"));
    std::string expected_listing = ReadWholeFile(expected / (sample.base + ".cod"));
    ASSERT_GT(expected_listing.size(), kDateAndTime);
    ASSERT_GT(listing.size(), kDateAndTime);
    // The listings are too long to show whole; the first byte where they part says enough.
    auto [got, wanted] =
        std::mismatch(listing.begin() + kDateAndTime, listing.end(),
                      expected_listing.begin() + kDateAndTime, expected_listing.end());
    std::size_t at = static_cast<std::size_t>(got - listing.begin());
    EXPECT_TRUE(got == listing.end() && wanted == expected_listing.end())
        << "from byte " << at << " on, the listing reads\n[" << listing.substr(at, 200)
        << "]\ninstead of\n[" << expected_listing.substr(at, 200) << "]";

    std::string map = ReadWholeFile(work_ / (sample.base + ".map"));
    std::string expected_map = ReadWholeFile(expected / (sample.base + ".map"));
    ASSERT_GT(map.size(), kMapOpening + kDateAndTime);
    EXPECT_EQ(map.substr(0, kMapOpening), expected_map.substr(0, kMapOpening));
    EXPECT_EQ(map.substr(kMapOpening + kDateAndTime),
              expected_map.substr(kMapOpening + kDateAndTime));
  }
}

}  // namespace
