// A walk over a file that mixes label-only, counted and range records with unrecognised bytes,
// a rejected sub-type and the end-of-data byte, listed exactly.
#include <gtest/gtest.h>

#include <string>

#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;
using testkit::PadTo;

TEST(FamilyWalk, MixedFileIsWalkedRecordByRecord) {
  const std::string file = HexBytes(
      "1B "                       //  1: opens a block: the following lines use column 65
      "0E 04 AA BB "              //  2: counted, 4 bytes
      "04 07 "                    //  6: two unrecognised bytes
      "92 02 98 FA 28 FC "        //  8: east range, From 15000 To 15400
      "96 03 00 00 00 00 "        // 14: another sub-type: passed over silently
      "1C "                       // 20: closes the block, its own line already at column 62
      "FF "                       // 21: end of data, and the walk goes on
      "91 02 01 00 00 80 "        // 22: text first
      "28 01 02 03 04 05 06 07 "  // 28: label without a leading blank
      "0E 01 "                    // 36: count 1: the count byte is the next record's type
      "FF FF 00 80 FF 7F "        // 37: ... a record 01 with -1, -32768 and 32767
      "A5 "                       // 44: unrecognised
      "1E 01 02 03 04 05 "        // 45: an empty line follows
      "53 CC DD 19");             // 51: terminated by the 0x19 at 54, where the walk stops
  DecodeFixture fixture(file);
  // One entry per listing line; the last line stays open.
  const std::string lines[] = {
      PadTo("      1  $1      | 1B ", 62) + "| 1B Block ",
      PadTo("      2  $2      | 0E 04 AA BB ", 65) + "|   ?0E? Variable length line",
      "      6  $6      | 04 07 ",
      PadTo("92 02 98 FA 28 FC ", 65) + "| Range = 15000 E to 15400 E  Delta =   400  52.0",
      "     14  $E      | ",
      PadTo("1C ", 62) + "|  ?1C?",
      PadTo("     21  $15     | FF ", 62) + " ?FF?  ************ End of Data ***********",
      PadTo("     22  $16     |   ?91?  = 16384   to 49151  ", 62) + "91 02 01 00 00 80 ",
      PadTo("     28  $1C     | 28 01 02 03 04 05 06 07 ", 62) + "| ?28?",
      PadTo("     36  $24     | 0E ", 62) + "|   ?0E? Variable length line",
      PadTo("     37  $25     | 01 FF FF 00 80 FF 7F ", 62) + "|  ?01?     -1 -32768  32767 ",
      "     44  $2C     | A5 ",
      PadTo("1E 01 02 03 04 05 ", 62) + "|  Freq ",
      "",
      PadTo("     51  $33     | 53 CC DD ", 62) + "|   ?53? Variable length line",
      "     54  $36     | ",
  };
  std::string expected = lines[0];
  for (std::size_t i = 1; i < std::size(lines); ++i) expected += "\n" + lines[i];
  EXPECT_EQ(fixture.Walk(1, 51), expected);
  EXPECT_EQ(fixture.ctx.position, 54);
  EXPECT_EQ(fixture.ctx.description_column, 62);
}

}  // namespace
}  // namespace terravex
