// Range and area records: From and To words, the signed triples, the east and north ranges with
// their miles, the three line layouts and the sub-type check of the 9x family.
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
using testkit::StandardCase;

using testkit::kPrefix1;

TEST(RangeArea, RangeIgnoresByte2) {
  // Words: 01 00 is 16384, 00 80 is 49151, 00 C0 and 00 00 are 0, FF FF is 16383.
  ExpectStandardLines({
      {"00 AA 01 00 00 80 ", "Range = 16384 to 49151 ", "      7  $7      | "},
      {"00 55 01 00 00 80 ", "Range = 16384 to 49151 ", "      7  $7      | "},
      {"00 02 00 C0 FF FF ", "Range =     0 to 16383 ", "      7  $7      | "},
  });
}

TEST(RangeArea, SignedTriplesReadHighByteSecond) {
  // Bytes 2-3, 4-5 and 6-7, the second of each pair the high byte, as signed 16-bit values.
  ExpectStandardLines({
      {"01 FF FF 00 80 FF 7F ", " ?01?     -1 -32768  32767 ", "      8  $8      | "},
      {"02 00 00 01 00 00 01 ", " ?02?      0      1    256 ", "      8  $8      | "},
  });
}

TEST(RangeArea, EastAndNorthRangesShowTheirMiles) {
  // Words: 98 FA is 15000, 9D FA 15005, A7 FA 15015, B1 FA 15025, 28 FC 15400, A9 21 25000.
  // Miles use the single-precision 0.13: Delta 5 gives 0.64999998 (0.6), Delta 15 gives
  // 1.9499999 (1.9), Delta 25 exactly 3.25, which the field rounds up to 3.3.
  ExpectStandardLines({
      {"92 02 98 FA 9D FA ", "Range = 15000 E to 15005 E  Delta =     5   0.6",
       "      7  $7      | "},
      {"92 02 A7 FA 98 FA ", "Range = 15015 E to 15000 E  Delta =    15   1.9",
       "      7  $7      | "},
      {"92 02 98 FA B1 FA ", "Range = 15000 E to 15025 E  Delta =    25   3.3",
       "      7  $7      | "},
      {"92 02 98 FA 28 FC ", "Range = 15000 E to 15400 E  Delta =   400  52.0",
       "      7  $7      | "},
      {"92 02 98 FA 98 FA ", "Range = 15000 E to 15000 E  Delta =     0   0.0",
       "      7  $7      | "},
      // 1300.0 miles need four places where the field has three.
      {"92 02 98 FA A9 21 ", "Range = 15000 E to 25000 E  Delta = 10000 %1300.0",
       "      7  $7      | "},
      {"9A 02 98 FA 28 FC ", "Range = 15000 N to 15400 N  Delta =   400  52.0",
       "      7  $7      | "},
      {"9A 02 B1 FA 98 FA ", "Range = 15025 N to 15000 N  Delta =    25   3.3",
       "      7  $7      | "},
  });
}

TEST(RangeArea, LabelledRangesUseTheStandardLine) {
  // FF BF is 65534, 00 C0 is 0.
  ExpectStandardLines({
      {"96 02 FF BF 00 C0 ", " ?96?  = 65534   to     0  ", "      7  $7      | "},
      {"9C 02 01 00 00 80 ", " ?9C?  = 16384   to 49151  ", "      7  $7      | "},
      {"9E 02 00 00 FF FF ", " ?9E?  =     0   to 16383  ", "      7  $7      | "},
      {"A0 02 01 00 FF BF ", " ?A0?  = 16384   to 65534  ", "      7  $7      | "},
  });
}

TEST(RangeArea, TextFirstAndBytesFirstRecords) {
  struct Case {
    const char* hex;
    std::string expected;
  };
  const Case cases[] = {
      {"91 02 01 00 00 80", PadTo(kPrefix1 + "  ?91?  = 16384   to 49151  ", 62) +
                                "91 02 01 00 00 80 \n" + "      7  $7      | "},
      {"99 02 00 00 FF FF", PadTo(kPrefix1 + "  ?99?  =     0   to 16383  ", 62) +
                                "99 02 00 00 FF FF \n" + "      7  $7      | "},
      {"95 02 01 02 03 04",
       PadTo(kPrefix1 + "95 02 01 02 03 04 ", 62) + "  ?95?\n" + "      7  $7      | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    DecodeFixture fixture(HexBytes(c.hex));
    EXPECT_EQ(fixture.Walk(), c.expected);
  }
}

TEST(RangeArea, OtherSubTypeIsPassedOverSilently) {
  // Nothing is written for the rejected record and no prefix follows it; the next recognised
  // record, 6 bytes on, ends the open line first and starts at column 1.
  const std::string after = PadTo("0F 01 02 03 04 05 ", 62) + "|  ?0F?\n" + "     13  $D      | ";
  for (const char* code : {"91", "92", "95", "96", "99", "9A", "9C", "9E", "A0"}) {
    SCOPED_TRACE(code);
    DecodeFixture fixture(HexBytes(std::string(code) + " 03 01 02 03 04 0F 01 02 03 04 05"));
    EXPECT_EQ(fixture.Walk(), kPrefix1 + "\n" + after);
    EXPECT_TRUE(fixture.ctx.previous_record_listed);
  }
}

TEST(RangeArea, RejectedRecordsLeaveTheLineToWhatFollows) {
  // Two rejected records: one line end before the recognised record, not two.
  DecodeFixture twice(HexBytes("96 03 00 00 00 00 9A 00 00 00 00 00 32 01"));
  EXPECT_EQ(twice.Walk(),
            kPrefix1 + "\n" + PadTo("32 01 ", 62) + "|  ?32?\n" + "     15  $F      | ");
  // An unrecognised byte after a rejected record continues the open prefix line.
  DecodeFixture bare(HexBytes("92 01 00 00 00 00 04"));
  EXPECT_EQ(bare.Walk(), kPrefix1 + "04 ");
}

}  // namespace
}  // namespace terravex
