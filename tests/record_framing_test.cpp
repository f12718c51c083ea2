// Record framing: unrecognised bytes, the end-of-data record and the shape of record lines.
#include "records/record_framing.h"

#include <gtest/gtest.h>

#include <string>

#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;
using testkit::PadTo;
using testkit::Repeat;
using testkit::StringSink;

using testkit::kPrefix1;

// Bytes 04, 07 and 08 are each taken as a record of one byte. They follow one another on the line
// with no separator, no type text and no prefix of their own.
TEST(RecordWriter, UnrecognisedBytesFollowThePrefixBare) {
  DecodeFixture fixture(HexBytes("04 07 08"));
  EXPECT_EQ(fixture.Walk(), kPrefix1 + "04 07 08 ");
  // The flag stays false after such bytes, and the listing above accordingly ends without a prefix
  // for position 4.
  EXPECT_FALSE(fixture.ctx.previous_record_listed);
  // Positions count from 1, so three single bytes leave the walk at 1 + 3 = 4.
  EXPECT_EQ(fixture.ctx.position, 4);
}

TEST(RecordWriter, UnrecognisedBytesBreakOnlyAtTheLineWidth) {
  // After the prefix, 60 bytes end at column 199; the 61st no longer fits.
  DecodeFixture fixture(std::string(70, '\x04'));
  // The prefix takes 19 columns and each byte 3: 19 + 60 × 3 = 199, while one more byte would need
  // 202 of the 200. The other 10 bytes start at the left edge without a prefix.
  EXPECT_EQ(fixture.Walk(), kPrefix1 + Repeat("04 ", 60) + "\n" + Repeat("04 ", 10));
}

TEST(RecordWriter, EndOfDataInTheMiddleOfAFileIsListedAndPassedOver) {
  // The records take 6, 1 and 2 bytes, so they start at positions 1, 7 and 8, and the closing
  // prefix shows 10.
  DecodeFixture fixture(HexBytes("0F 01 02 03 04 05 FF 32 01"));
  std::string expected =
      PadTo(kPrefix1 + "0F 01 02 03 04 05 ", 62) + "|  ?0F?\n" +
      PadTo("      7  $7      | FF ", 62) + " ?FF?  ************ End of Data ***********\n" +
      PadTo("      8  $8      | 32 01 ", 62) + "|  ?32?\n" + "     10  $A      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

// Byte 04 leaves its line open, so the end-of-data record has to end that line first. Its own line
// gets no prefix, because a prefix is written only behind a listed record, as the one for position
// 3 is here.
TEST(RecordWriter, EndOfDataAfterUnrecognisedBytesStartsANewLine) {
  DecodeFixture fixture(HexBytes("04 FF"));
  std::string expected = kPrefix1 + "04 \n" + PadTo("FF ", 62) +
                         " ?FF?  ************ End of Data ***********\n" + "      3  $3      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(RecordWriter, SeparatorMovesToTheNextLineOnceTheBytesReachIt) {
  struct Case {
    const char* what;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"14 bytes after a prefix end at column 61: no blanks before the separator",
       HexBytes("2B 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D"),
       kPrefix1 + "2B 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D |  ?2B?\n" + "     15  $F      | "},
      {"19 bytes after a prefix: the separator at column 62 of the next line",
       HexBytes("3D 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12"),
       PadTo(kPrefix1 + "3D 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 \n", 62) +
           "|  ?3D?\n" + "     20  $14     | "},
      {"19 bytes on a line without a prefix fit before column 62",
       HexBytes("04 3D 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12"),
       kPrefix1 + "04 \n" + PadTo("3D 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 ", 62) +
           "|  ?3D?\n" + "     21  $15     | "},
      {"20 bytes on a line without a prefix still fit",
       HexBytes("04 53 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 19"),
       kPrefix1 + "04 \n" +
           "53 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13  |   ?53? Variable length "
           "line\n" +
           "     22  $16     | "},
      {"21 bytes on a line without a prefix do not",
       HexBytes("04 53 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 19"),
       kPrefix1 + "04 \n" +
           PadTo("53 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 \n", 62) +
           "|   ?53? Variable length line\n" + "     23  $17     | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeFixture fixture(c.file);
    // The walk ends behind the record under test. In the 53 cases the byte 19 is therefore not
    // listed, and the closing prefix shows its position, 22 or 23.
    EXPECT_EQ(fixture.Walk(1, 2), c.expected);
  }
}

TEST(RecordWriter, LastLineStaysOpenAndLinesEndWithCarriageReturnAndLineFeed) {
  DecodeFixture fixture(HexBytes("32 01 33 02"));
  fixture.Walk();
  // The last line has no line end, so it is flushed before the kept bytes are compared.
  fixture.listing.Flush();
  std::string expected = PadTo(kPrefix1 + "32 01 ", 62) + "|  ?32?\r\n" +
                         PadTo("      3  $3      | 33 02 ", 62) + "|  ?33?\r\n" +
                         "      5  $5      | ";
  EXPECT_EQ(fixture.kept_listing.bytes, expected);
}

TEST(PositionPrefix, HexadecimalTextIsNeverCut) {
  // Up to $FFFFFF the text " $" and its digits fits the 8 columns of its field; from
  // 16,777,216 on it is written whole and what follows moves right by one column per digit.
  struct Case {
    // A double, since a position can have a fraction: 16777216.5 reads 16,777,217 in decimal but
    // $1000000, which is 16,777,216, in hexadecimal.
    double position;
    std::string prefix;
  };
  const Case cases[] = {
      {16777215, "%16,777,215  $FFFFFF | "},
      {16777216, "%16,777,216  $1000000 | "},
      {16777217, "%16,777,217  $1000001 | "},
      {16777231, "%16,777,231  $100000F | "},
      {268435456, "%268,435,456  $10000000 | "},
      // From a billion the number needs 5 columns more than its field: the exponent form.
      {1000000000, "%1D+09  $3B9ACA00 | "},
      {2147483647, "%2.147483647D+09  $7FFFFFFF | "},
      {16777216.5, "%16,777,217  $1000000 | "},  // a fraction: the hexadecimal text ties to even
  };
  for (const Case& c : cases) {
    StringSink sink;
    // A new channel for each case starts at column 0, and 200 columns are far more than any of
    // these prefixes needs, so no line break gets in.
    TextChannel channel(sink, 200, TextChannel::kFileLineEnd);
    WritePositionPrefix(channel, c.position);
    EXPECT_EQ(channel.column(), static_cast<int>(c.prefix.size())) << c.prefix;
    channel.Flush();
    EXPECT_EQ(sink.bytes, c.prefix);
  }
}

}  // namespace
}  // namespace terravex
