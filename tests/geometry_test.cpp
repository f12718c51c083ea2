// Geometry records: the point that becomes the current point, the line over four lines with its
// all-or-nothing zero test, and the offset points with their ones'-complement words, the SCN and
// SC1 scales and the zero test per axis.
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
const std::string kIndent = std::string(61, ' ');  // up to the default description column

// Points whose bytes 5-6 hold the east and 13-14 the north coordinate (low byte first):
// 00 C0 is 0, 01 00 is 16384, E8 C3 is 1000.
const std::string kPointNorth16384 = "24 00 00 00 00 C0 00 00 00 00 00 00 01 00 ";
const std::string kPointNorth16384East1000 = "24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 ";
const std::string kPointEast1000 = "24 00 00 00 E8 C3 00 00 00 00 00 00 00 00 ";
const std::string kAfterPoint = "     15  $F      | ";

// The listing line of a point record at position 1 (the bytes reach column 61 exactly).
std::string PointLine(const std::string& hex, const std::string& north, const std::string& east) {
  return kPrefix1 + hex + "| ............. Point @ " + north + " N " + east + " E " +
         std::string(37, '.') + "\n";
}

TEST(Geometry, PointSetsTheCurrentPoint) {
  DecodeFixture fixture(HexBytes(kPointNorth16384));
  EXPECT_EQ(fixture.Walk(), PointLine(kPointNorth16384, "16384", "    0") + kAfterPoint);
  EXPECT_EQ(fixture.ctx.current_point.north, 16384);
  EXPECT_EQ(fixture.ctx.current_point.east, 0);
}

TEST(Geometry, ShortPointAfterPointInBothFileKinds) {
  // Offsets 0x0080 and 0x0100 are 0.5 and 1 in SC1 files (/256), 8 and 16 in SCN files (/16).
  // The current east is 0, so east stays 0 while its offset is written. No "| " before the
  // description.
  struct Case {
    SceneryKind kind;
    const char* code;
    const char* description;
  };
  for (const Case& c :
       {Case{SceneryKind::Sc1, "40", "16385.0000N     0.0000E      1.0000N    0.5000E"},
        Case{SceneryKind::Scn, "40", "16400.0000N     0.0000E     16.0000N    8.0000E"},
        Case{SceneryKind::Sc1, "41", "16385.0000N     0.0000E      1.0000N    0.5000E"},
        Case{SceneryKind::Scn, "41", "16400.0000N     0.0000E     16.0000N    8.0000E"}}) {
    SCOPED_TRACE(c.description);
    std::string short_point = std::string(c.code) + " 80 00 00 01 ";
    DecodeFixture fixture(HexBytes(kPointNorth16384 + short_point), c.kind);
    std::string expected = PointLine(kPointNorth16384, "16384", "    0") +
                           PadTo(kAfterPoint + short_point, 62) + c.description + "\n" +
                           "     20  $14     | ";
    EXPECT_EQ(fixture.Walk(), expected);
  }
}

TEST(Geometry, OffsetWordsAreOnesComplement) {
  // After a location at north 17364, east 15404: east word FF FF is 0; north word 0x8000 is
  // -32767, -127.99609375 in SC1 files and -2047.9375 in SCN files (one character too wide).
  const std::string location = "3E 00 00 D5 03 2C FC 64 00 ";
  const std::string location_line =
      PadTo(kPrefix1 + location, 62) +
      "| +++++++++++++++  Loc = 17364 N 15404 E  Range   100u   13.0miles ++++++++++++++ \n";
  struct Case {
    SceneryKind kind;
    const char* description;
  };
  for (const Case& c :
       {Case{SceneryKind::Sc1, "17236.0039N 15404.0000E   -127.9961N    0.0000E"},
        Case{SceneryKind::Scn, "15316.0625N 15404.0000E   %-2047.9375N    0.0000E"}}) {
    SCOPED_TRACE(c.description);
    DecodeFixture fixture(HexBytes(location + "40 FF FF 00 80"), c.kind);
    std::string expected = location_line + PadTo("     10  $A      | 40 FF FF 00 80 ", 62) +
                           c.description + "\n" + "     15  $F      | ";
    EXPECT_EQ(fixture.Walk(), expected);
  }
}

// The three description lines of a line record, after its bytes and "| ".
std::string LineLines(const std::string& spacing, const std::string& first,
                      const std::string& second) {
  return "\n" + kIndent + " Line,  Dot Spacing = " + spacing + " \n" + kIndent + first + "\n" +
         kIndent + second + "\n";
}

TEST(Geometry, LineWithoutCurrentPointWritesZeros) {
  // The offset bytes are not zero, yet every value is written as 0; then an empty line.
  const std::string line = "2A 00 81 80 00 00 01 80 FF 00 00 00 80 07 ";
  const std::string zeros = "         0.0000N     0.0000E      0.0000N    0.0000E    0.0000Z";
  DecodeFixture fixture(HexBytes(line));
  EXPECT_EQ(fixture.Walk(),
            kPrefix1 + line + "| " + LineLines(" 7", zeros, zeros) + "\n" + "     15  $F      | ");
}

TEST(Geometry, LineOffsetsFromTheCurrentPoint) {
  // First point: north +16 (00 01), east -2032 (00 81), Z +8 (80 00). Second point: north
  // +2048 (00 80), east -24 (80 FF), Z 0. Dot spacing 0x0A.
  const std::string line = "2A 00 81 80 00 00 01 80 FF 00 00 00 80 0A ";
  DecodeFixture fixture(HexBytes(kPointNorth16384East1000 + line));
  std::string expected =
      PointLine(kPointNorth16384East1000, "16384", " 1000") + kAfterPoint + line + "| " +
      LineLines(" 10", "     16400.0000N -1032.0000E     16.0000N %-2032.0000E    8.0000Z",
                "     18432.0000N   976.0000E   2048.0000N  -24.0000E    0.0000Z") +
      "\n" + "     29  $1D     | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Geometry, LineNeedsOnlyOneNonZeroAxis) {
  // North 0, east 1000: the line is decoded whole, its north coordinates from 0.
  const std::string line = "2A 00 81 80 00 00 01 80 FF 00 00 00 80 0A ";
  DecodeFixture fixture(HexBytes(kPointEast1000 + line));
  std::string expected =
      PointLine(kPointEast1000, "    0", " 1000") + kAfterPoint + line + "| " +
      LineLines(" 10", "        16.0000N -1032.0000E     16.0000N %-2032.0000E    8.0000Z",
                "      2048.0000N   976.0000E   2048.0000N  -24.0000E    0.0000Z") +
      "\n" + "     29  $1D     | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Geometry, OffsetPointValueAndAValue) {
  // No current point: both coordinates 0, offsets and A value still written. A word 0 gives
  // 839.344..., 1000 (E8 03) 4118.03..., FF FF is 0 again, and 0x8000 (-32767) -106593.44.
  struct Case {
    const char* hex;
    const char* description;
  };
  for (const Case& c : {
           Case{"31 5A 00 00 00 00 00 00 ",
                "90o     0.0000N     0.0000E      0.0000N    0.0000E   839.3A"},
           Case{"31 C8 00 00 00 00 00 00 ",
                "%200o     0.0000N     0.0000E      0.0000N    0.0000E   839.3A"},
           Case{"31 00 10 00 E8 03 20 00 ",
                " 0o     0.0000N     0.0000E      2.0000N    1.0000E  4118.0A"},
           Case{"31 07 00 00 FF FF 00 00 ",
                " 7o     0.0000N     0.0000E      0.0000N    0.0000E   839.3A"},
           Case{"31 07 00 00 00 80 00 00 ",
                " 7o     0.0000N     0.0000E      0.0000N    0.0000E %-106593.4A"},
       }) {
    SCOPED_TRACE(c.hex);
    DecodeFixture fixture(HexBytes(c.hex));
    EXPECT_EQ(fixture.Walk(),
              PadTo(kPrefix1 + c.hex, 62) + "| " + c.description + "\n" + "      9  $9      | ");
  }
}

TEST(Geometry, OffsetPointTestsEachAxis) {
  // Current north 16384, east 0: north gets its offset of 2 (0x0020 / 16), east stays 0 with its
  // offset of 1 written.
  const std::string point = "31 00 10 00 00 00 20 00 ";
  DecodeFixture fixture(HexBytes(kPointNorth16384 + point));
  std::string expected =
      PointLine(kPointNorth16384, "16384", "    0") + PadTo(kAfterPoint + point, 62) +
      "|  0o 16386.0000N     0.0000E      2.0000N    1.0000E   839.3A\n" + "     23  $17     | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Geometry, RecordLengthsAndLineStart) {
  // After an unrecognised byte each record ends the open line and starts at column 1.
  struct Case {
    const char* hex;
    const char* next_prefix;
  };
  for (const Case& c : {Case{"40 01 00 02 00", "      7  $7      | "},
                        Case{"41 01 00 02 00", "      7  $7      | "},
                        Case{"31 01 00 02 00 03 00 04", "     10  $A      | "},
                        Case{"24 00 00 00 00 C0 00 00 00 00 00 00 01 00", "     16  $10     | "}}) {
    SCOPED_TRACE(c.hex);
    DecodeFixture fixture(HexBytes(std::string("04 ") + c.hex));
    std::string listing = fixture.Walk();
    EXPECT_EQ(listing.substr(0, kPrefix1.size() + 5), kPrefix1 + "04 \n" + c.hex[0]);
    EXPECT_EQ(listing.substr(listing.size() - 19), c.next_prefix);
  }
}

}  // namespace
}  // namespace terravex
