// Record framing: the dispatch table of all families, unrecognised bytes, the end-of-data
// record and the shape of record lines.
#include "records/record_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "records/decoders/counted.h"
#include "records/decoders/end_of_data.h"
#include "records/decoders/geometry.h"
#include "records/decoders/navigation_aids.h"
#include "records/decoders/plain_tagged.h"
#include "records/decoders/range_area.h"
#include "records/decoders/runway_section.h"
#include "records/registry.h"
#include "testing/decode_fixture.h"
#include "support/listing_text.h"

namespace terravex {
namespace {

using testing::DecodeFixture;
using testing::HexBytes;
using testing::PadTo;
using testing::Repeat;

using testing::kPrefix1;

struct FamilyCodes {
  const char* family;
  std::span<const DecoderEntry> entries;
  std::set<int> codes;
};

std::vector<FamilyCodes> KnownFamilies() {
  return {
      {"plain tagged",
       plain_tagged::kEntries,
       {0x0F, 0x10, 0x13, 0x16, 0x18, 0x1B, 0x1C, 0x1E, 0x1F, 0x26, 0x27, 0x28,
        0x29, 0x2B, 0x2E, 0x2F, 0x32, 0x33, 0x3B, 0x3D, 0x42, 0x43, 0x50, 0x51,
        0x5A, 0x75, 0x82, 0x84, 0x86, 0x8C, 0xAC, 0xC0, 0xC4, 0xD0, 0xD6, 0xF4}},
      {"counted",
       counted::kEntries,
       {0x06, 0x0C, 0x0E, 0x14, 0x35, 0x47, 0x49, 0x4B, 0x53, 0x5B, 0x64, 0x79, 0x8E}},
      {"range and area",
       range_area::kEntries,
       {0x00, 0x01, 0x02, 0x91, 0x92, 0x95, 0x96, 0x99, 0x9A, 0x9C, 0x9E, 0xA0}},
      {"navigation aids", navigation_aids::kEntries, {0x05, 0x1D, 0x25, 0x3E, 0x4F}},
      {"runway and section",
       runway_section::kEntries,
       {0x03, 0x0B, 0x12, 0x19, 0x1A, 0x20, 0x21, 0x22, 0x23}},
      {"geometry", geometry::kEntries, {0x24, 0x2A, 0x31, 0x40, 0x41}},
      {"end of data", end_of_data::kEntries, {0xFF}},
  };
}

TEST(DispatchTable, EachFamilyHoldsExactlyItsCodes) {
  for (const FamilyCodes& f : KnownFamilies()) {
    SCOPED_TRACE(f.family);
    std::set<int> codes;
    for (const DecoderEntry& e : f.entries) {
      EXPECT_TRUE(codes.insert(e.code).second) << "code " << int(e.code) << " twice";
      EXPECT_NE(e.decode, nullptr) << "code " << int(e.code);
    }
    EXPECT_EQ(codes, f.codes);
  }
}

TEST(DispatchTable, KnownCodesMapToOneDecoderAndTheRestToNone) {
  EXPECT_EQ(CodeClaimedTwice(RecordFamilies()), -1);
  const DispatchTable& table = RecordDispatchTable();

  std::set<int> known;
  for (const FamilyCodes& f : KnownFamilies()) {
    for (const DecoderEntry& e : f.entries) {
      EXPECT_EQ(table[e.code], e.decode) << "code " << int(e.code);
    }
    known.insert(f.codes.begin(), f.codes.end());
  }
  EXPECT_EQ(known.size(), 81u);  // 80 record types and the end of data
  for (int code = 0; code < 256; ++code) {
    if (known.contains(code)) {
      EXPECT_NE(table[code], nullptr) << "code " << code;
    } else {
      EXPECT_EQ(table[code], nullptr) << "code " << code;
    }
  }
}

// The check the build makes of the registry's families (a static_assert on CodeClaimedTwice).
TEST(DispatchTable, ACodeClaimedByTwoFamiliesIsFound) {
  static constexpr DecoderEntry first[] = {{0x0F, plain_tagged::Decode}, {0x20, plain_tagged::Decode}};
  static constexpr DecoderEntry second[] = {{0x10, end_of_data::Decode}, {0x20, end_of_data::Decode}};
  static constexpr RecordFamily families[] = {{"first", first}, {"second", second}};
  static_assert(CodeClaimedTwice(families) == 0x20);
  static constexpr RecordFamily apart[] = {{"first", std::span(first, 1)}, {"second", second}};
  static_assert(CodeClaimedTwice(apart) == -1);
  EXPECT_EQ(BuildDispatchTable(apart)[0x0F], plain_tagged::Decode);
  EXPECT_EQ(BuildDispatchTable(apart)[0x20], end_of_data::Decode);
  EXPECT_EQ(BuildDispatchTable(apart)[0x11], nullptr);
}

TEST(RecordLine, UnrecognisedBytesFollowThePrefixBare) {
  DecodeFixture fixture(HexBytes("04 07 08"));
  EXPECT_EQ(fixture.Walk(), kPrefix1 + "04 07 08 ");
  EXPECT_FALSE(fixture.ctx.previous_record_listed);
  EXPECT_EQ(fixture.ctx.position, 4);
}

TEST(RecordLine, UnrecognisedBytesBreakOnlyAtTheLineWidth) {
  // After the prefix, 60 bytes end at column 199; the 61st no longer fits.
  DecodeFixture fixture(std::string(70, '\x04'));
  EXPECT_EQ(fixture.Walk(), kPrefix1 + Repeat("04 ", 60) + "\n" + Repeat("04 ", 10));
}

TEST(RecordLine, EndOfDataInTheMiddleOfAFileIsListedAndPassedOver) {
  DecodeFixture fixture(HexBytes("0F 01 02 03 04 05 FF 32 01"));
  std::string expected =
      PadTo(kPrefix1 + "0F 01 02 03 04 05 ", 62) + "|  ?0F?\n" +
      PadTo("      7  $7      | FF ", 62) + " ?FF?  ************ End of Data ***********\n" +
      PadTo("      8  $8      | 32 01 ", 62) + "|  ?32?\n" + "     10  $A      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(RecordLine, EndOfDataAfterUnrecognisedBytesStartsANewLine) {
  DecodeFixture fixture(HexBytes("04 FF"));
  std::string expected = kPrefix1 + "04 \n" + PadTo("FF ", 62) +
                         " ?FF?  ************ End of Data ***********\n" + "      3  $3      | ";
  EXPECT_EQ(fixture.Walk(), expected);
}

TEST(RecordLine, SeparatorMovesToTheNextLineOnceTheBytesReachIt) {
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
    EXPECT_EQ(fixture.Walk(1, 2), c.expected);
  }
}

TEST(RecordLine, LastLineStaysOpenAndLinesEndWithCarriageReturnAndLineFeed) {
  DecodeFixture fixture(HexBytes("32 01 33 02"));
  fixture.Walk();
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
    TextChannel channel(sink, 200, TextChannel::kFileLineEnd);
    WritePositionPrefix(channel, c.position);
    EXPECT_EQ(channel.column(), static_cast<int>(c.prefix.size())) << c.prefix;
    channel.Flush();
    EXPECT_EQ(sink.bytes, c.prefix);
  }
}

}  // namespace
}  // namespace terravex
