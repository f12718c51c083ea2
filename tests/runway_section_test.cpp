// Runway, colour and section-marker records: runway numbers, length and width, colour names,
// night and dusk with their two sets of byte values, the section markers with their positions,
// record 22's separator line, and the reset of the description column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/listing_text.h"
#include "support/standard_lines.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::ExpectStandardLines;
using testkit::HexBytes;
using testkit::PadTo;
using testkit::Repeat;
using testkit::StandardCase;

using testkit::kPrefix1;

TEST(RunwaySection, RunwayNumbersLengthAndWidth) {
  // Direction in sevenths of a number and width in thirds of ten feet, both rounded down.
  ExpectStandardLines({
      {"03 3F 00 05 2D 00 ", "Runway 9 / 27  5000 X 150 ft", "      7  $7      | "},
      {"03 3F 00 05 2E 00 ", "Runway 9 / 27  5000 X 153 ft", "      7  $7      | "},
      {"03 3F 77 05 2D 88 ", "Runway 9 / 27  5000 X 150 ft", "      7  $7      | "},
      {"03 06 00 00 00 00 ", "Runway 0 / 18  0 X 0 ft", "      7  $7      | "},
      {"03 FF 00 FF FF 00 ", "Runway 36 / 54  255000 X 850 ft", "      7  $7      | "},
      // No wrap: 189 / 7 = 27 gives 27 and 45.
      {"03 BD 00 01 01 00 ", "Runway 27 / 45  1000 X 3 ft", "      7  $7      | "},
  });
}

TEST(RunwaySection, Colours) {
  ExpectStandardLines({
      {"12 05 ", "L I N E  Color = Light Grey", "      3  $3      | "},
      {"12 EE ", "L I N E  Color = White", "      3  $3      | "},
      {"12 10 ", "L I N E  Color =   ???? - 10", "      3  $3      | "},
      {"1A E2 0C 05 0C ", "Color = Red", "      6  $6      | "},
      {"1A E2 00 00 70 ", "Color =   ???? - 70", "      6  $6      | "},
      {"1A E3 00 00 0C ", " ?1A?", "      6  $6      | "},
  });
}

TEST(RunwaySection, NightAndDuskUseDifferentBytesInEachRecord) {
  const std::string label23 = " ?23? " + Repeat("-", 53);
  const std::string night23 = "  N I G H T " + Repeat("-", 45);
  const std::string dusk23 = "  D U S K " + Repeat("-", 47);
  ExpectStandardLines({
      {"0B 11 00 ", " ?0B?  N I G H T", "      4  $4      | "},
      {"0B 05 00 ", " ?0B?  D U S K", "      4  $4      | "},
      {"0B 04 00 ", " ?0B?", "      4  $4      | "},
      {"0B 02 00 ", " ?0B?", "      4  $4      | "},
      {"23 00 00 00 00 04 00 ", label23 + night23, "      8  $8      | "},
      {"23 00 00 00 00 02 00 ", label23 + dusk23, "      8  $8      | "},
      {"23 00 00 00 00 11 00 ", label23, "      8  $8      | "},
      {"23 00 00 00 00 05 00 ", label23, "      8  $8      | "},
      // Only byte 6 counts.
      {"23 04 04 04 04 00 04 ", label23, "      8  $8      | "},
  });
}

TEST(RunwaySection, SectionMarkerRows) {
  ExpectStandardLines({
      {"20 01 02 ", " ?20? " + Repeat("-", 55), "      4  $4      | "},
      {"21 01 02 ", " ?21? " + Repeat("*", 51), "      4  $4      | "},
      {"19 ", " ?19? " + Repeat("=", 54) + "  1  $01", "      2  $2      | "},
  });
}

TEST(RunwaySection, MarkerPositionIsPlainThenHexadecimal) {
  // At 1234: the row, two blanks, 1234, two blanks and $4D2.
  DecodeFixture fixture(std::string(1233, '\0') + '\x19');
  std::string expected = PadTo("  1,234  $4D2    | 19 ", 62) + "|  ?19? " + Repeat("=", 54) +
                         "  1234  $4D2\n" + "  1,235  $4D3    | ";
  EXPECT_EQ(fixture.Walk(1234, 1234), expected);
}

TEST(RunwaySection, SeparatorLineBeforeRecord22) {
  const std::string rule = " " + Repeat("-", 73);
  struct Case {
    double position;
    std::string expected;
  };
  // Below 16 the separator shows two hexadecimal digits and the prefix one.
  const Case cases[] = {
      {5, "      5  $5      | " + rule + " 5  $05\n" + PadTo("      5  $5      | 22 01 02 ", 62) +
              "|  ?22?\n" + "      8  $8      | "},
      {20, "     20  $14     | " + rule + " 20  $14\n" + PadTo("     20  $14     | 22 01 02 ", 62) +
               "|  ?22?\n" + "     23  $17     | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    DecodeFixture fixture(std::string(static_cast<std::size_t>(c.position) - 1, '\0') +
                          HexBytes("22 01 02"));
    EXPECT_EQ(fixture.Walk(c.position, c.position), c.expected);
  }
}

TEST(RunwaySection, Record22AfterUnrecognisedByteStartsItsSeparatorOnANewLine) {
  DecodeFixture fixture(HexBytes("04 22 01 02"));
  std::string expected = kPrefix1 + "04 \n" + " " + Repeat("-", 73) + " 2  $02\n" +
                         PadTo("      2  $2      | 22 01 02 ", 62) + "|  ?22?\n" +
                         "      5  $5      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(RunwaySection, SectionMarkersPutTheDescriptionColumnBack) {
  // Two block openings move the column to 68; each marker's own line and the next record's use
  // 62 again. The column of a line is where its "| " stands.
  struct Case {
    const char* marker;
    int marker_line;  // the line of the marker's own bytes, counted from 0
  };
  for (const Case& c : {Case{"19", 2}, Case{"20 00 00", 2}, Case{"21 00 00", 2},
                        Case{"22 00 00", 3}, Case{"23 00 00 00 00 00 00", 2}}) {
    SCOPED_TRACE(c.marker);
    DecodeFixture fixture(HexBytes(std::string("1B 1B ") + c.marker + " 0F 01 02 03 04 05"));
    std::string listing = fixture.Walk();
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start <= listing.size(); start = end + 1) {
      end = listing.find('\n', start);
      if (end == std::string::npos) end = listing.size();
      lines.push_back(listing.substr(start, end - start));
    }
    ASSERT_GE(lines.size(), static_cast<std::size_t>(c.marker_line + 2));
    EXPECT_EQ(lines[1].find("| 1B Block"), 64u);      // the second opening at 65
    EXPECT_EQ(lines[c.marker_line].find("| "), 17u);  // the prefix's own separator
    EXPECT_EQ(lines[c.marker_line].find("| ", 18), 61u);
    EXPECT_EQ(lines[c.marker_line + 1].find("|  ?0F?"), 61u);
    EXPECT_EQ(fixture.ctx.description_column, 62);
  }
}

TEST(RunwaySection, RecordLengths) {
  struct Case {
    const char* code;
    double next;
  };
  for (const Case& c : {Case{"03", 7}, Case{"12", 3}, Case{"1A", 6}, Case{"0B", 4}, Case{"19", 2},
                        Case{"20", 4}, Case{"21", 4}, Case{"22", 4}, Case{"23", 8}}) {
    SCOPED_TRACE(c.code);
    DecodeFixture fixture(HexBytes(std::string(c.code) + " 00 00 00 00 00 00 00 00"));
    fixture.Walk(1, 1);
    EXPECT_EQ(fixture.ctx.position, c.next);
    EXPECT_TRUE(fixture.ctx.previous_record_listed);
  }
}

}  // namespace
}  // namespace terravex
