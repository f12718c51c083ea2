// Replays the fuzzer's seed corpus and every kept finding (fuzz/regressions/) through the
// fuzzer's own in-memory harness, so that a fault the fuzzer once found stays mended, and
// pins the harness's reading of its input and its turn limit on cases worked out by hand, its
// choice of the cases it draws an SVG map for, and its scan of the map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/decode_harness.h"

namespace {

namespace fs = std::filesystem;
using terravex::fuzz::HarnessCase;
using terravex::fuzz::HarnessInput;
using terravex::fuzz::HarnessOutcome;
using terravex::fuzz::kLargestFuzzBlock;
using terravex::fuzz::MapRunBaseName;
using terravex::fuzz::ReadBlockSize;
using terravex::fuzz::ReadHarnessCase;
using terravex::fuzz::RunHarnessCase;
using terravex::fuzz::SvgFaults;
using terravex::fuzz::TurnRules;

HarnessCase CaseOf(const std::string& input) {
  return ReadHarnessCase({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(FuzzRegressionTest, EverySeedAndKeptFindingHoldsEveryRule) {
  std::size_t replayed = 0;
  std::size_t drew_maps = 0;
  for (const char* folder : {"fuzz/corpus", "fuzz/regressions"}) {
    fs::path path = fs::path(TERRAVEX_SOURCE_DIR) / folder;
    if (!fs::exists(path)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
      SCOPED_TRACE(entry.path().string());
      HarnessOutcome outcome = RunHarnessCase(CaseOf(ReadFile(entry.path())));
      EXPECT_TRUE(outcome.faults.empty()) << Joined(outcome.faults);
      EXPECT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.status;
      ++replayed;
      if (outcome.drew_map) ++drew_maps;
    }
  }
  EXPECT_GT(replayed, 0u) << "no seed corpus in fuzz/corpus";
  EXPECT_GT(drew_maps, 0u) << "no seed draws an SVG map";
}

TEST(FuzzRegressionTest, InputGivesTheAnswersAndTheSceneryBytes) {
  HarnessCase whole = CaseOf(HarnessInput("sc1", " 2.5", "", std::string("\x0E\n\0", 3)));
  EXPECT_EQ(whole.answers, (std::vector<std::string>{"sc1", "BASE", " 2.5", ""}));
  EXPECT_EQ(whole.scenery, std::string("\x0E\n\0", 3));  // line ends after the third are bytes

  HarnessCase cut = CaseOf("SCN\n1");
  EXPECT_EQ(cut.answers, (std::vector<std::string>{"SCN", "BASE"}));
  EXPECT_EQ(cut.scenery, "");
}

TEST(FuzzRegressionTest, TurnsAndTheirLimitOnWalksWorkedOutByHand) {
  const std::string unknown9(9, '\x04');  // nine bytes of a type no decoder knows, one turn each
  const std::string sc1_header(73, 'A');
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::int64_t turns;
    std::int64_t limit;
  };
  const Case cases[] = {
      {"whole file", HarnessInput("SCN", "1", "99", unknown9), 0, 9, 9},
      {"stop inside", HarnessInput("SCN", "3", "5", unknown9), 0, 3, 3},
      {"fractional start", HarnessInput("SCN", "2.5", "", unknown9), 0, 1, 1},
      {"start beyond the end", HarnessInput("SCN", "500", "600", unknown9), 0, 1, 1},
      {"start zero", HarnessInput("SCN", "0", "9", unknown9), 0, 0, 0},
      {"start not a number", HarnessInput("SCN", "x", "9", unknown9), 1, 0, 0},
      {"empty file", HarnessInput("SCN", "1", "9", ""), 1, 0, 1},
      {"bad record number", HarnessInput("SCN", "0.3", "9", unknown9), 1, 0, 9},
      // The header takes bytes 1 to 73; the loop walks the three bytes after it.
      {"SC1 header", HarnessInput("SC1", "1", "99", sc1_header + "\x04\x04\x04"), 0, 3, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HarnessOutcome outcome = RunHarnessCase(CaseOf(c.input));
    EXPECT_TRUE(outcome.faults.empty()) << Joined(outcome.faults);
    EXPECT_EQ(outcome.status, c.status) << outcome.transcript;
    EXPECT_EQ(outcome.turns, c.turns);
    EXPECT_EQ(outcome.turn_limit, c.limit);
  }
}

// The harness's own rules, shown to fire: no decoder gives such turns, so they are fed by hand.
TEST(FuzzRegressionTest, TurnRulesCatchATurnThatDoesNotMoveOrGoesPastTheLimit) {
  TurnRules still(9);
  EXPECT_TRUE(still.Check(1, 2));
  EXPECT_FALSE(still.Check(2, 2));
  ASSERT_EQ(still.faults().size(), 1u);
  EXPECT_EQ(still.faults()[0], "turn 2 does not move forward: 2.000000 -> 2.000000");

  TurnRules limited(2);
  EXPECT_TRUE(limited.Check(1, 2));
  EXPECT_TRUE(limited.Check(2, 3));
  EXPECT_FALSE(limited.Check(3, 4));
  EXPECT_EQ(Joined(limited.faults()), "turn 3 is past the limit of 2\n");

  TurnRules jumping(9);
  EXPECT_TRUE(jumping.Check(1, 2));
  EXPECT_FALSE(jumping.Check(5, 6));
  EXPECT_EQ(Joined(jumping.faults()),
            "turn 2 starts at 5.000000, not where the last one ended, 2.000000\n");
  EXPECT_EQ(jumping.turns(), 2);
}

TEST(FuzzRegressionTest, FuzzInputsAreReadInSmallBlocksOfEverySize) {
  std::set<std::size_t> sizes;
  for (std::size_t length = 0; length < 2 * kLargestFuzzBlock; ++length) {
    HarnessCase decode_case{{}, std::string(length, '\x04')};
    std::size_t size = ReadBlockSize(decode_case);
    EXPECT_GE(size, 1u);
    EXPECT_LE(size, kLargestFuzzBlock);
    sizes.insert(size);
  }
  EXPECT_EQ(sizes.size(), kLargestFuzzBlock);
  HarnessOutcome outcome = RunHarnessCase(CaseOf(HarnessInput("SCN", "1", "99", "\x04\x04\x04")));
  EXPECT_EQ(outcome.read_block_size, 4u);
}

TEST(FuzzRegressionTest, TheLakeIsDecodedAgainWithAMapBesideTheSameListing) {
  std::string lake = ReadFile(fs::path(TERRAVEX_SOURCE_DIR) / "samples" / "lake.scn");
  HarnessOutcome outcome = RunHarnessCase(CaseOf(HarnessInput("SCN ", "1", "99999", lake)));
  EXPECT_TRUE(outcome.faults.empty()) << Joined(outcome.faults);
  EXPECT_TRUE(outcome.drew_map);
  EXPECT_EQ(outcome.map_status, 0);
  EXPECT_GT(outcome.listing.size(), lake.size());
  std::size_t marks = 0;
  for (std::size_t at = outcome.svg.find("\"><title>"); at != std::string::npos;
       at = outcome.svg.find("\"><title>", at + 1)) {
    ++marks;
  }
  EXPECT_GT(marks, 100u);

  // A map only after a blank, and only when the start and stop are numbers.
  EXPECT_FALSE(RunHarnessCase(CaseOf(HarnessInput("SCN", "1", "99999", lake))).drew_map);
  EXPECT_TRUE(RunHarnessCase(CaseOf(HarnessInput("scn\t", "1", "99", lake))).drew_map);
  EXPECT_FALSE(RunHarnessCase(CaseOf(HarnessInput("SCN ", "1", "x", lake))).drew_map);
}

// The map run names its scenery file with the last bytes of the case, so that the fuzzer can
// vary the name the map shows; a name that is not UTF-8 still gives a map that keeps the rules.
TEST(FuzzRegressionTest, TheMapRunsSceneryNameComesFromTheCasesLastBytes) {
  std::string lake = ReadFile(fs::path(TERRAVEX_SOURCE_DIR) / "samples" / "lake.scn");
  HarnessCase short_case = CaseOf(HarnessInput("SCN ", "1", "99", "\x04\x04"));
  EXPECT_EQ(MapRunBaseName(short_case), "BASE\x04\x04");
  // A separator would make the name a folder's and the listing another file's.
  HarnessCase folder_case = CaseOf(HarnessInput("SCN ", "1", "99", "\x04\x04/"));
  EXPECT_EQ(MapRunBaseName(folder_case), "BASE\x04\x04_");

  std::string scenery = lake + "x\xF5\x80\x80<&>y";
  HarnessOutcome outcome = RunHarnessCase(CaseOf(HarnessInput("SCN ", "1", "99999", scenery)));
  EXPECT_TRUE(outcome.faults.empty()) << Joined(outcome.faults);
  EXPECT_EQ(outcome.map_status, 0);
  std::string shown_name = "BASEx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&lt;&amp;&gt;y.SCN";
  EXPECT_NE(outcome.svg.find("<title>Map of " + shown_name + "</title>"), std::string::npos)
      << outcome.svg.substr(0, 600);
}

// The harness's scan of an SVG map, shown to fire on documents the writer must never emit.
TEST(FuzzRegressionTest, SvgScanCatchesWhatIsNoWellFormedMap) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  auto document = [&](const std::string& body) {
    return declaration + "<svg width=\"3\">\n" + body + "</svg>\n";
  };
  // A title holds listing text, where a word "nan" is no number.
  const std::string mark =
      "<g class=\"point\"><title>Position 1 &amp; nan</title>"
      "<circle cx=\"-2.5\" cy=\"0\"/></g>\n";
  EXPECT_EQ(Joined(SvgFaults(document(mark))), "");

  struct Case {
    const char* what;
    std::string svg;
    const char* fault;  // the start of the first fault
  };
  const Case cases[] = {
      {"no declaration", "<svg></svg>\n", "does not begin with the XML declaration"},
      {"unclosed root", declaration + "<svg>\n" + mark, "leaves <svg> open"},
      {"crossed tags", document("<g><text></g></text>"), "closes <g> where it is not open"},
      {"two roots", document("") + "<svg></svg>\n", "has a second root element"},
      {"control byte",
       document("<text>a\x01"
                "b</text>"),
       "holds the control byte 1"},
      {"bad UTF-8", document("<text>\xC3(</text>"), "holds a byte that is not valid UTF-8"},
      {"overlong UTF-8", document("<text>\xE0\x80\xAF</text>"),
       "holds a byte that is not valid UTF-8"},
      {"lead byte F5", document("<title>Map of \xF5\x80\x80x.scn</title>"),
       "holds a byte that is not valid UTF-8"},
      {"U+FFFF", document("<text>\xEF\xBF\xBF</text>"), "holds U+FFFE or U+FFFF"},
      {"C1 control",
       document("<text>\xC2\x9B"
                "31m</text>"),
       "holds a control character"},
      {"nan number", document("<circle cx=\"nan\"/>"), "has a number that is not finite"},
      {"inf in a label", document("<text>-inf E</text>"), "has a number that is not finite"},
      {"bare ampersand", document("<text>a & b</text>"), "has an '&' that begins no entity"},
      {"unquoted attribute", document("<circle cx=3/>"), "has an attribute without a quoted value"},
      {"too long", document("<text>" + std::string(70000, 'x') + "</text>"), "takes "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> faults = SvgFaults(c.svg);
    ASSERT_FALSE(faults.empty());
    EXPECT_TRUE(faults[0].starts_with(c.fault)) << Joined(faults);
  }
}

}  // namespace
