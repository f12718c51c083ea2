// Label-only records: their lengths, labels and line shapes, and the block indentation.
#include <gtest/gtest.h>

#include <string>

#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;
using testkit::PadTo;

using testkit::kPrefix1;

struct PlainCase {
  const char* hex;              // the whole record, as it stands in the file and in the listing
  const char* label;            // written after "| "
  const char* next_prefix;      // the prefix of the position after the record
  bool separator_on_next_line;  // 15 bytes or more after a prefix reach past column 61
};

// Every type whose single record has the standard line; 1E and 1F are tested on their own.
constexpr PlainCase kPlainCases[] = {
    {"0F 01 02 03 04 05 ", " ?0F?", "      7  $7      | ", false},
    {"10 01 02 03 04 ", " ?10?", "      6  $6      | ", false},
    {"13 01 02 03 04 05 06 07 08 09 0A 0B 0C ", " ?13?", "     14  $E      | ", false},
    {"16 01 02 03 04 05 06 07 08 ", " ?16?", "     10  $A      | ", false},
    {"18 01 02 ", " ?18?", "      4  $4      | ", false},
    {"1B ", "1B Block ", "      2  $2      | ", false},
    {"1C ", " ?1C?", "      2  $2      | ", false},
    {"26 01 02 03 04 05 06 07 08 09 0A ", " ?26?", "     12  $C      | ", false},
    {"27 01 02 03 04 05 06 07 ", " ?27?", "      9  $9      | ", false},
    {"28 01 02 03 04 05 06 07 ", "?28?", "      9  $9      | ", false},
    {"29 ", " ?29?", "      2  $2      | ", false},
    {"2B 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D ", " ?2B?", "     15  $F      | ", false},
    {"2E 01 02 ", " ?2E?", "      4  $4      | ", false},
    {"2F ", "2F Block ", "      2  $2      | ", false},
    {"32 01 ", " ?32?", "      3  $3      | ", false},
    {"33 01 ", " ?33?", "      3  $3      | ", false},
    {"3B 01 02 03 04 ", " ?3B?", "      6  $6      | ", false},
    {"3D 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 ", " ?3D?", "     20  $14     | ",
     true},
    {"42 01 02 03 04 05 06 07 08 09 0A ", " ?42?", "     12  $C      | ", false},
    {"43 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C ",
     " ?43?", "     30  $1E     | ", true},
    {"50 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D "
     "1E 1F 20 21 22 ",
     " Runway ", "     36  $24     | ", true},
    {"51 ", "  ?51?", "      2  $2      | ", false},
    {"5A 01 02 03 04 05 06 07 08 09 ", "  ?5A?", "     11  $B      | ", false},
    {"75 01 02 03 04 05 ", "  ?75?", "      7  $7      | ", false},
    {"82 01 02 03 ", " ?82?", "      5  $5      | ", false},
    {"84 01 02 03 ", " ?84?", "      5  $5      | ", false},
    {"86 01 02 03 ", " ?86?", "      5  $5      | ", false},
    {"8C 01 02 03 ", " ?8C?", "      5  $5      | ", false},
    {"AC 01 02 03 ", " ?AC?", "      5  $5      | ", false},
    {"C0 01 02 03 04 ", "  ?C0?", "      6  $6      | ", false},
    {"C4 01 02 03 04 05 06 07 08 09 0A 0B ", "  ?C4?", "     13  $D      | ", false},
    {"D0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D "
     "1E 1F 20 21 22 ",
     " Runway ", "     36  $24     | ", true},
    {"D6 01 02 03 04 05 06 07 08 09 0A 0B ", " ?D6?", "     13  $D      | ", false},
    {"F4 01 02 03 04 05 ", " ?F4?", "      7  $7      | ", false},
};

TEST(PlainTagged, EveryTypeListsItsBytesAndLabelAndAdvancesByItsLength) {
  for (const PlainCase& c : kPlainCases) {
    SCOPED_TRACE(c.hex);
    // A trailing byte after the record proves that nothing more of the file was read.
    DecodeFixture fixture(HexBytes(c.hex) + '\x77');
    std::string line = std::string(kPrefix1) + c.hex;
    if (c.separator_on_next_line) line += '\n';
    std::string expected = PadTo(line, 62) + "| " + c.label + "\n" + c.next_prefix;
    EXPECT_EQ(fixture.Walk(1, 1), expected);
  }
}

TEST(PlainTagged, BlockIndentsTheRecordsInsideIt) {
  DecodeFixture fixture(HexBytes("1B 0F 01 02 03 04 05 0F 11 12 13 14 15 0F 21 22 23 24 25 1C"));
  std::string expected = PadTo("      1  $1      | 1B ", 62) + "| 1B Block \n" +
                         PadTo("      2  $2      | 0F 01 02 03 04 05 ", 65) + "|  ?0F?\n" +
                         PadTo("      8  $8      | 0F 11 12 13 14 15 ", 65) + "|  ?0F?\n" +
                         PadTo("     14  $E      | 0F 21 22 23 24 25 ", 65) + "|  ?0F?\n" +
                         PadTo("     20  $14     | 1C ", 62) + "|  ?1C?\n" + "     21  $15     | ";
  EXPECT_EQ(fixture.Walk(), expected);
  EXPECT_EQ(fixture.ctx.description_column, 62);
}

TEST(PlainTagged, NestedBlocksAndClosingsOfEitherType) {
  // 2F 2F moves the column to 68; 29 takes back one step to 65; 1C closes a 2F block too.
  DecodeFixture fixture(HexBytes("2F 2F 32 01 29 32 02 1C 32 03"));
  std::string expected =
      PadTo("      1  $1      | 2F ", 62) + "| 2F Block \n" + PadTo("      2  $2      | 2F ", 65) +
      "| 2F Block \n" + PadTo("      3  $3      | 32 01 ", 68) + "|  ?32?\n" +
      PadTo("      5  $5      | 29 ", 65) + "|  ?29?\n" + PadTo("      6  $6      | 32 02 ", 65) +
      "|  ?32?\n" + PadTo("      8  $8      | 1C ", 62) + "|  ?1C?\n" +
      PadTo("      9  $9      | 32 03 ", 62) + "|  ?32?\n" + "     11  $B      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(PlainTagged, ClosingWithoutOpenBlockKeepsTheDefaultColumn) {
  DecodeFixture fixture(HexBytes("1C 29 32 01"));
  std::string expected =
      PadTo("      1  $1      | 1C ", 62) + "|  ?1C?\n" + PadTo("      2  $2      | 29 ", 62) +
      "|  ?29?\n" + PadTo("      3  $3      | 32 01 ", 62) + "|  ?32?\n" + "      5  $5      | ";
  EXPECT_EQ(fixture.Walk(), expected);
  EXPECT_EQ(fixture.ctx.description_column, 62);
}

TEST(PlainTagged, FreqIsFollowedByAnEmptyLine) {
  DecodeFixture fixture(HexBytes("1E 01 02 03 04 05 32 01"));
  std::string expected = PadTo("      1  $1      | 1E 01 02 03 04 05 ", 62) + "|  Freq \n" + "\n" +
                         PadTo("      7  $7      | 32 01 ", 62) + "|  ?32?\n" +
                         "      9  $9      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(PlainTagged, LabelOf1FStandsOnTheLineBelowAtTheDescriptionColumn) {
  DecodeFixture fixture(HexBytes("1F 01 02"));
  std::string expected = PadTo("      1  $1      | 1F 01 02 ", 62) + "| \n" + PadTo("", 62) +
                         " ?1F?\n" + "      4  $4      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(PlainTagged, LabelOf1FInsideABlockFollowsTheColumn) {
  DecodeFixture fixture(HexBytes("1B 1F 01 02"));
  std::string expected = PadTo("      1  $1      | 1B ", 62) + "| 1B Block \n" +
                         PadTo("      2  $2      | 1F 01 02 ", 65) + "| \n" + PadTo("", 65) +
                         " ?1F?\n" + "      5  $5      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(PlainTagged, RecordAfterUnrecognisedBytesStartsANewLineWithoutPrefix) {
  DecodeFixture fixture(HexBytes("04 07 0F 01 02 03 04 05"));
  std::string expected = "      1  $1      | 04 07 \n" + PadTo("0F 01 02 03 04 05 ", 62) +
                         "|  ?0F?\n" + "      9  $9      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

// A block column beyond the line width of 200 is taken modulo the width, for any number of
// openings (the column is a 64-bit whole number, so thousands of openings do not overflow).
struct DeepBlockCase {
  int openings;
  std::int64_t column;      // the description column after the openings
  std::string record_line;  // the line of the 0F record after them, written out by hand
};

TEST(PlainTagged, DeepBlocksWrapTheColumnModuloTheWidth) {
  const DeepBlockCase cases[] = {
      // 62 + 3 x 46 = 200: not beyond the width, so the tab goes to column 200 and "| " no
      // longer fits in the one column left; it starts the next line.
      {46, 200, PadTo("     47  $2F     | 0F 01 02 03 04 05 ", 200) + "\n|  ?0F?"},
      // 203 modulo 200 = 3: the tab target lies behind the bytes, so it starts a new line.
      {47, 203, "     48  $30     | 0F 01 02 03 04 05 \n  |  ?0F?"},
      // 62 + 3 x 11000 = 33062, and 33062 modulo 200 = 62.
      {11000, 33062, PadTo(" 11,001  $2AF9   | 0F 01 02 03 04 05 ", 62) + "|  ?0F?"},
  };
  for (const DeepBlockCase& c : cases) {
    SCOPED_TRACE(c.openings);
    DecodeFixture fixture(std::string(static_cast<std::size_t>(c.openings), '\x1B') +
                          HexBytes("0F 01 02 03 04 05"));
    std::string listing = fixture.Walk();
    EXPECT_EQ(fixture.ctx.description_column, c.column);
    std::size_t last_line = listing.rfind('\n');
    ASSERT_NE(last_line, std::string::npos);
    std::size_t record = listing.rfind(c.record_line.substr(0, 19), last_line);
    ASSERT_NE(record, std::string::npos);
    EXPECT_EQ(listing.substr(record, last_line - record), c.record_line);
  }
}

TEST(PlainTagged, LastOfElevenThousandOpeningsUsesTheWrappedColumn) {
  // The 11,000th opening stands at position 11,000 with the column of 10,999 openings:
  // 62 + 32997 = 33059, modulo 200 = 59.
  DecodeFixture fixture(std::string(11000, '\x1B') + HexBytes("0F 01 02 03 04 05"));
  std::string listing = fixture.Walk();
  std::string tail = PadTo(" 11,000  $2AF8   | 1B ", 59) + "| 1B Block \n" +
                     PadTo(" 11,001  $2AF9   | 0F 01 02 03 04 05 ", 62) + "|  ?0F?\n" +
                     " 11,007  $2AFF   | ";
  ASSERT_GE(listing.size(), tail.size());
  EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
}

}  // namespace
}  // namespace terravex
