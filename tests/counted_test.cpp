// Counted and variable-length records, the records that list their own bytes, and the frame
// marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;
using testkit::PadTo;
using testkit::Repeat;

using testkit::kPrefix1;

struct ListingCase {
  std::string file;      // the scenery bytes
  std::string expected;  // the listing of the first record, up to the next prefix
};

void ExpectFirstRecord(const std::vector<ListingCase>& cases) {
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.expected);
    DecodeFixture fixture(c.file);
    EXPECT_EQ(fixture.Walk(1, 1), c.expected);
  }
}

TEST(Counted, CountByteGivesTheWholeLength) {
  const std::string label0E = "|   ?0E? Variable length line\n";
  // A trailing 77 after each record shows that no byte beyond the count is listed.
  ExpectFirstRecord({
      {HexBytes("0E 05 AA BB CC 77"),
       PadTo(kPrefix1 + "0E 05 AA BB CC ", 62) + label0E + "      6  $6      | "},
      {HexBytes("8E 05 AA BB CC 77"), PadTo(kPrefix1 + "8E 05 AA BB CC ", 62) +
                                          "|   ?8E? Variable length line\n" +
                                          "      6  $6      | "},
      {HexBytes("0E 02 77"), PadTo(kPrefix1 + "0E 02 ", 62) + label0E + "      3  $3      | "},
      // The record is the type byte alone; the count byte is the next record's type.
      {HexBytes("0E 01 77"), PadTo(kPrefix1 + "0E ", 62) + label0E + "      2  $2      | "},
      // No bytes at all, and the walk moves on by one byte.
      {HexBytes("0E 00 77"), PadTo(kPrefix1, 62) + label0E + "      2  $2      | "},
  });
}

TEST(Counted, CountOfOneDecodesTheCountByteAsTheNextRecord) {
  DecodeFixture fixture(HexBytes("0E 01 FF FF 00 80 FF 7F"));
  std::string expected = PadTo(kPrefix1 + "0E ", 62) + "|   ?0E? Variable length line\n" +
                         PadTo("      2  $2      | 01 FF FF 00 80 FF 7F ", 62) +
                         "|  ?01?     -1 -32768  32767 \n" + "      9  $9      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Counted, LongCountedRecordContinuesByTheFitRule) {
  // 255 bytes: the type, the count FF and 253 bytes 5A. After the prefix, 60 bytes end at
  // column 199, where the next two digits no longer fit. The next line takes 66 bytes and the
  // digits of a 67th up to column 200, so that byte's blank opens the third line, which then
  // holds 66 bytes; the last 62 stand on the fourth, and the tab to column 62 starts a fifth.
  DecodeFixture fixture(HexBytes("0E FF") + std::string(253, '\x5A'));
  std::string expected = kPrefix1 + "0E FF " + Repeat("5A ", 58) + "\n" + Repeat("5A ", 66) +
                         "5A\n" + " " + Repeat("5A ", 66) + "\n" + Repeat("5A ", 62) + "\n" +
                         PadTo("", 62) + "|   ?0E? Variable length line\n" + "    256  $100    | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Counted, TerminatorScanStopsBeforeTheByte19) {
  const std::string label = "|   ?53? Variable length line\n";
  ExpectFirstRecord({
      {HexBytes("53 AA BB 19 77"),
       PadTo(kPrefix1 + "53 AA BB ", 62) + label + "      4  $4      | "},
      {HexBytes("53 19 77"), PadTo(kPrefix1 + "53 ", 62) + label + "      2  $2      | "},
      // The 60th byte is the last one the scan looks at: 59 bytes, too many for the line.
      {HexBytes("53") + std::string(58, '\0') + HexBytes("19"),
       PadTo(kPrefix1 + "53 " + Repeat("00 ", 58) + "\n", 62) + label + "     60  $3C     | "},
      // A 0x19 as the 61st byte is not found: no bytes, and the walk moves on by one.
      {HexBytes("53") + std::string(59, '\0') + HexBytes("19"),
       PadTo(kPrefix1, 62) + label + "      2  $2      | "},
  });
}

TEST(Counted, TerminatorScanIgnoresBytesLeftByEarlierRecords) {
  // The 0F leaves 0x19 in record byte 3; the scan of the 53 at the end of the file must not
  // take it for a terminator, since bytes beyond the end keep the 0 of the clearing.
  DecodeFixture fixture(HexBytes("0F 00 19 00 00 00 53 AA"));
  std::string expected = PadTo(kPrefix1 + "0F 00 19 00 00 00 ", 62) + "|  ?0F?\n" +
                         PadTo("      7  $7      | ", 62) + "|   ?53? Variable length line\n" +
                         "      8  $8      | AA ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Counted, FailedScanKeepsTheScannedBytesAndClearsTheRest) {
  // The counted record first fills record bytes 1 to 255; the scan then clears 1 to 300 and
  // reads 60 bytes, the 61st (0x19) not among them.
  DecodeFixture fixture(HexBytes("0E FF") + std::string(253, '\x5A') + HexBytes("53") +
                        std::string(59, '\x01') + HexBytes("19"));
  fixture.Walk(1, 256);
  const auto& bytes = fixture.ctx.record_bytes;
  EXPECT_EQ(bytes[1], 0x53);
  for (int k = 2; k <= 60; ++k) EXPECT_EQ(bytes[k], 0x01) << k;
  for (int k = 61; k <= 300; ++k) EXPECT_EQ(bytes[k], 0x00) << k;
  EXPECT_EQ(fixture.ctx.position, 257);
}

TEST(Counted, SelfListingRecordsUseTheirLayouts) {
  ExpectFirstRecord({
      // Bytes first: bytes, then the label at column 62 without "| ".
      {HexBytes("06 01 02 03 77"),
       PadTo(kPrefix1 + "06 01 02 03 ", 62) + " ?06?\n" + "      5  $5      | "},
      {HexBytes("14 01 02 03 04 05 06 07 08 09 77"),
       PadTo(kPrefix1 + "14 01 02 03 04 05 06 07 08 09 ", 62) + " ?14?\n" + "     11  $B      | "},
      // Text first: the label, then the bytes at column 62 without "| ".
      {HexBytes("0C 01 02 03 04 05 77"),
       PadTo(kPrefix1 + "  ?0C?", 62) + "0C 01 02 03 04 05 \n" + "      7  $7      | "},
      {HexBytes("35 01 77"), PadTo(kPrefix1 + "  ?35?", 62) + "35 01 \n" + "      3  $3      | "},
      {HexBytes("47 01 02 03 04 05 06 07 77"),
       PadTo(kPrefix1 + "  ?47?", 62) + "47 01 02 03 04 05 06 07 \n" + "      9  $9      | "},
      {HexBytes("4B 01 02 03 77"),
       PadTo(kPrefix1 + "  ?4B?", 62) + "4B 01 02 03 \n" + "      5  $5      | "},
      {HexBytes("5B 01 02 03 04 05 77"),
       PadTo(kPrefix1 + "  ?5B?", 62) + "5B 01 02 03 04 05 \n" + "      7  $7      | "},
      {HexBytes("64 01 02 03 77"),
       PadTo(kPrefix1 + "  ?64?", 62) + "64 01 02 03 \n" + "      5  $5      | "},
      // 49 shows only its first 20 bytes and still advances by 32.
      {HexBytes("49 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 "
                "1A 1B 1C 1D 1E 1F 77"),
       PadTo(kPrefix1 + "  ?49?", 62) +
           "49 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 \n" +
           "     33  $21     | "},
  });
}

TEST(Counted, EachLayoutEndsTheLineOfUnrecognisedBytesFirst) {
  const std::vector<ListingCase> cases = {
      {HexBytes("04 0C 01 02 03 04 05"),
       kPrefix1 + "04 \n" + PadTo("  ?0C?", 62) + "0C 01 02 03 04 05 \n" + "      8  $8      | "},
      {HexBytes("04 06 01 02 03"),
       kPrefix1 + "04 \n" + PadTo("06 01 02 03 ", 62) + " ?06?\n" + "      6  $6      | "},
      {HexBytes("04 53 AA 19"), kPrefix1 + "04 \n" + PadTo("53 AA ", 62) +
                                    "|   ?53? Variable length line\n" + "      4  $4      | "},
  };
  for (const ListingCase& c : cases) {
    DecodeFixture fixture(c.file);
    EXPECT_EQ(fixture.Walk(1, 2), c.expected);
  }
}

const std::string kFrameEdge = Repeat("@", 75);
const std::string kFrameSides = "@" + std::string(73, ' ') + "@";

TEST(Counted, FrameMarkerShowsItsPositionAndAFrame) {
  DecodeFixture fixture(HexBytes("79"));
  // " 1 " ends at column 78; the next zone begins at column 84, the 85th character.
  std::string expected = PadTo(PadTo(kPrefix1 + "79 ", 62) + "|  ?79?   P =  1 ", 85) + "$01\n" +
                         PadTo("", 62) + "| " + kFrameEdge + "\n" + PadTo("", 62) + "| " +
                         kFrameSides + "\n" + PadTo("", 62) + "| " + kFrameEdge + "\n" +
                         "      2  $2      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Counted, FrameInsideABlockStandsAtTheBlockColumn) {
  DecodeFixture fixture(HexBytes("1B 79"));
  std::string expected = PadTo(kPrefix1 + "1B ", 62) + "| 1B Block \n" +
                         PadTo(PadTo("      2  $2      | 79 ", 65) + "|  ?79?   P =  2 ", 85) +
                         "$02\n" + PadTo("", 65) + "| " + kFrameEdge + "\n" + PadTo("", 65) + "| " +
                         kFrameSides + "\n" + PadTo("", 65) + "| " + kFrameEdge + "\n" +
                         "      3  $3      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(Counted, FramePositionIsWrittenInSinglePrecisionAndItsHexadecimalExactly) {
  // A frame marker at a position that a single-precision number no longer holds: 16,777,217
  // is written as 16777216 rounded to 7 digits, while its hexadecimal text is exact. The
  // position prefix holds " $1000001" whole, one column more than its field.
  std::string bytes(16'777'217, '\0');
  bytes.back() = '\x79';
  DecodeFixture fixture(std::move(bytes));
  std::string line = PadTo("%16,777,217  $1000001 | 79 ", 62) + "|  ?79?   P =  1.677722E+07 ";
  std::string expected = PadTo(line, 99) + "$1000001\n" + PadTo("", 62) + "| " + kFrameEdge + "\n" +
                         PadTo("", 62) + "| " + kFrameSides + "\n" + PadTo("", 62) + "| " +
                         kFrameEdge + "\n" + "%16,777,218  $1000002 | ";
  EXPECT_EQ(fixture.Walk(16777217, 16777217), expected);
}

}  // namespace
}  // namespace terravex
