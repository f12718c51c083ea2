// Navigation-aid records: the beacon's frequency check, VOR or ILS by the fraction bytes, the
// fractions over 65535, the sub-types of record 25, the location with its range and the current
// point, and the ILS over three lines.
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
const std::string kIndent = std::string(61, ' ');  // up to the default description column

// Coordinate words used below: D5 03 (low byte first) is 17364, 2C FC is 15404, FF BF is 65534.

TEST(NavigationAids, BeaconShowsFrequencyAndPosition) {
  // Bytes 4-5 and 8-9 are not checked and may hold anything.
  ExpectStandardLines({
      {"05 45 03 AA BB 2C FC CC DD D5 03 ", "NDB Freq = 0345 @  17364 N 15404 E ",
       "     12  $C      | "},
      {"05 99 09 00 00 00 00 FF FF FF BF ", "NDB Freq = 0999 @  65534 N 0 E ",
       "     12  $C      | "},
  });
}

TEST(NavigationAids, BeaconWithoutDecimalFrequencyIsPassedOver) {
  // A letter in either frequency byte: nothing is written and no prefix follows; the next
  // record, 11 bytes on, ends the open line and starts at column 1.
  const std::string after = PadTo("0F 01 02 03 04 05 ", 62) + "|  ?0F?\n" + "     18  $12     | ";
  for (const char* frequency : {"45 0A", "4B 03", "A0 01", "00 F9"}) {
    SCOPED_TRACE(frequency);
    DecodeFixture fixture(
        HexBytes(std::string("05 ") + frequency + " 00 00 2C FC 00 00 D5 03 0F 01 02 03 04 05"));
    EXPECT_EQ(fixture.Walk(), kPrefix1 + "\n" + after);
  }
}

TEST(NavigationAids, StationIsIlsOnlyWithAllFractionBytesSet) {
  // East fraction 00 80 is 32768 / 65535, north fraction 00 40 is 16384 / 65535; FF FF is a
  // whole unit. Any one of bytes 4, 5, 8 and 9 at zero makes it a VOR.
  ExpectStandardLines({
      {"1D 50 13 00 80 2C FC 00 40 D5 03 ", "VOR     Freq 0113.5 at 17364.2500 N  15404.5000 E",
       "     12  $C      | "},
      {"1D 50 13 FF FF 2C FC FF FF D5 03 ", "ILS     Freq 0113.5 at 17365.0000 N  15405.0000 E",
       "     12  $C      | "},
      {"1D 50 13 01 80 2C FC 01 40 D5 03 ", "ILS     Freq 0113.5 at 17364.2500 N  15404.5000 E",
       "     12  $C      | "},
      {"1D 50 13 FF 00 2C FC FF FF D5 03 ", "VOR     Freq 0113.5 at 17365.0000 N  15404.0039 E",
       "     12  $C      | "},
      {"1D 50 13 FF FF 2C FC 00 FF D5 03 ", "VOR     Freq 0113.5 at 17364.9961 N  15405.0000 E",
       "     12  $C      | "},
      {"1D 50 13 FF FF 2C FC FF 00 D5 03 ", "VOR     Freq 0113.5 at 17364.0039 N  15405.0000 E",
       "     12  $C      | "},
      // A frequency that is not decimal is still written; the field shows six characters.
      {"1D 75 1A 00 00 FF BF 00 00 00 00 ", "VOR     Freq 011A.7 at     0.0000 N  65534.0000 E",
       "     12  $C      | "},
  });
}

TEST(NavigationAids, ApproachItemsBySubType) {
  const std::string equals = Repeat("=", 59);
  const std::vector<StandardCase> cases = {
      {"25 FE 00 2A 03 ", "Approach Course 270 ", "      6  $6      | "},
      {"25 FE 00 01 00 ", "Approach Course .333333333333333 ", "      6  $6      | "},
      {"25 EF 00 00 00 ", "Alt =  0 ft", "      6  $6      | "},
      // 100 times the single-precision 3.28, written with 15 digits.
      {"25 EF 00 64 00 ", "Alt =  327.999997138977 ft", "      6  $6      | "},
      {"25 FC 00 4F 6B ", "Glideslope Angle 3 ", "      6  $6      | "},
      {"25 F8 00 00 00 ", "Outer Marker", "      6  $6      | "},
      {"25 FA 00 00 00 ", "Middle Marker", "      6  $6      | "},
      {"25 F6 00 00 00 ", "Inner Marker", "      6  $6      | "},
      {"25 E2 00 05 0C ", "A R E A  Color = Light Grey, Red", "      6  $6      | "},
      {"25 E2 00 10 00 ", "A R E A  Color =   ???? - 10, Black", "      6  $6      | "},
      {"25 24 00 50 13 ", "Freq 0113.50", "      6  $6      | "},
      {"25 00 00 50 13 ", " ?25?", "      6  $6      | "},
      {"25 F3 00 50 13 ", " ?25?", "      6  $6      | "},
  };
  ExpectStandardLines(cases);
  ExpectStandardLines({{"25 F2 00 00 00 ", equals.c_str(), "      6  $6      | "}});
}

TEST(NavigationAids, LocationShowsRangeAndSetsCurrentPoint) {
  ExpectStandardLines({
      {"3E 00 00 D5 03 2C FC 64 00 ",
       "+++++++++++++++  Loc = 17364 N 15404 E  Range   100u   13.0miles ++++++++++++++ ",
       "     10  $A      | "},
      {"3E 11 22 00 00 FF BF FF FF ",
       "+++++++++++++++  Loc =     0 N 65534 E  Range 65535u 8519.5miles ++++++++++++++ ",
       "     10  $A      | "},
  });
  DecodeFixture fixture(HexBytes("3E 00 00 D5 03 2C FC 64 00"));
  fixture.Walk();
  EXPECT_EQ(fixture.ctx.current_point.north, 17364);
  EXPECT_EQ(fixture.ctx.current_point.east, 15404);
}

// An ILS with course 811 / 3 and glide slope 27301 / 9100 (both single precision).
const std::string kIlsHex = "4F 50 13 FF FF 2C FC FF FF D5 03 2B 03 A5 6A ";
const std::string kIlsStation = "| ILS     Freq 0113.5 at 17365.0000 N  15405.0000 E";
const std::string kIlsCourseLines =
    kIndent + "| Approach Course =  270.3333 \n" + kIndent + "| Glide Slope     =  3.00011 \n";

TEST(NavigationAids, IlsAfterRecognisedRecordStartsItsDescriptionBelow) {
  // Prefix and 15 bytes pass the description column, so "| " opens the next line.
  DecodeFixture fixture(HexBytes(kIlsHex));
  std::string expected = kPrefix1 + kIlsHex + "\n" + kIndent + kIlsStation +
                         "        P =  1  $1 \n" + kIlsCourseLines + "\n" + "     16  $10     | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(NavigationAids, IlsAfterUnrecognisedByteKeepsItsDescriptionOnTheByteLine) {
  // The unrecognised 04 leaves its line open; the ILS ends it and writes its bytes from column
  // 1, so "| " fits on the same line. Its position is 17, hexadecimal 11.
  DecodeFixture fixture(HexBytes("04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 " + kIlsHex));
  std::string expected = kPrefix1 + Repeat("04 ", 16) + "\n" + PadTo(kIlsHex, 62) + kIlsStation +
                         "        P =  17  $11 \n" + kIlsCourseLines + "\n" + "     32  $20     | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(NavigationAids, IlsAlwaysWritesIlsAndFollowsTheDescriptionColumn) {
  // Zero fraction bytes would make a 1D a VOR. A block record has moved the column to 65, where
  // the 15 bytes after the prefix end, so "| " follows them directly.
  const std::string ils = "4F 50 13 00 00 2C FC 00 00 D5 03 2B 03 A5 6A ";
  DecodeFixture fixture(HexBytes("1B " + ils));
  const std::string indent(64, ' ');
  std::string expected =
      PadTo(kPrefix1 + "1B ", 62) + "| 1B Block \n" + "      2  $2      | " + ils +
      "| ILS     Freq 0113.5 at 17364.0000 N  15404.0000 E        P =  2  $2 \n" + indent +
      "| Approach Course =  270.3333 \n" + indent + "| Glide Slope     =  3.00011 \n" + "\n" +
      "     17  $11     | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(NavigationAids, RecordLengths) {
  struct Case {
    const char* hex;
    double next;
  };
  for (const Case& c : {Case{"05 45 03", 12}, Case{"05 4A 03", 12}, Case{"1D 50 13", 12},
                        Case{"25 F8", 6}, Case{"3E 00", 10}, Case{"4F 50 13", 16}}) {
    SCOPED_TRACE(c.hex);
    DecodeFixture fixture(HexBytes(std::string(c.hex) + " 00 00 00 00 00 00 00 00 00 00 00 00"));
    fixture.Walk(1, 1);
    EXPECT_EQ(fixture.ctx.position, c.next);
  }
}

}  // namespace
}  // namespace terravex
