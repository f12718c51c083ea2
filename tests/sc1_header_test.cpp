// The SC1 header and index table: the word lines with their labels, the index entries with their
// positions in the print zones, the skipped bytes 27-28, the 14-byte block, the description
// written raw, the console's empty lines, and whole runs that start at position 1 and at 2.
#include "records/sc1_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogue.h"
#include "support/listing_text.h"
#include "support/scripted_run.h"
#include "testkit/decode_fixture.h"
#include "testkit/memory_platform.h"
#include "testkit/memory_run.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;
using testkit::PadTo;

// A header whose words are 10000 (file size), 1, 65535, then the ten placed entries; bytes
// 27-28 hold EE EE, which must never be listed.
const std::string kWords =
    "10 27 01 00 FF FF 34 12 00 00 FF FF 00 01 02 00 0A 00 64 00 E8 03 10 27 7F 00 ";
const std::string kSkipped = "EE EE ";
const std::string kBlock = "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD ";
// 31 description bytes with a 0 and a carriage return among them.
const std::string kDescription = std::string("Test") + '\0' + '\r' + "Bay Area scenery 1996abcd";
const std::string kFirstRecord = "0F 01 02 03 04 05 ";

std::string HeaderBytes() {
  return HexBytes(kWords + kSkipped + kBlock) + kDescription + HexBytes(kFirstRecord);
}

std::string HexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15], ' '};
  return hex;
}

// An index entry with its position: the label and word, then the position at the zone of
// column 85 and "$" with its hexadecimal digits at the zone of column 99.
std::string PlacedEntry(const std::string& prefix_and_bytes, const std::string& label_and_word,
                        const std::string& position, const std::string& hex) {
  std::string line = PadTo(prefix_and_bytes, 62) + "| " + label_and_word + " ";
  return PadTo(PadTo(line, 85) + " " + position + " ", 99) + "$" + hex + "\n";
}

// The header as listed, up to the open description line.
std::string ExpectedHeader() {
  std::string described;
  for (char c : kDescription) described += std::string(1, c) + " ";
  return PadTo("      1  $1      | 10 27 ", 62) + "|  File Size =  10000 \n" +
         PadTo("      3  $3      | 01 00 ", 62) + "| :1 Index Tabl 1 \n" +
         PadTo("      5  $5      | FF FF ", 62) + "| :2 ?????????? 65535 \n" + "\n" +
         // The worked example of entry 3, written out whole.
         "      7  $7      | 34 12 " + std::string(36, ' ') +
         "| :3            4660    7            $7\n" +
         PlacedEntry("      9  $9      | 00 00 ", ":4  Navaids   0", "9", "9") +
         PlacedEntry("     11  $B      | FF FF ", ":5  Polygons  65535", "11", "B") +
         PlacedEntry("     13  $D      | 00 01 ", ":6  Rivers    256", "13", "D") +
         PlacedEntry("     15  $F      | 02 00 ", ":7  Roads     2", "15", "F") +
         PlacedEntry("     17  $11     | 0A 00 ", ":8  Lines     10", "17", "11") +
         PlacedEntry("     19  $13     | 64 00 ", ":9  Runways   100", "19", "13") +
         PlacedEntry("     21  $15     | E8 03 ", ":10 Mountains 1000", "21", "15") +
         PlacedEntry("     23  $17     | 10 27 ", ":11 Gates     10000", "23", "17") +
         PlacedEntry("     25  $19     | 7F 00 ", ":12 Buildings 127", "25", "19") + "\n" +
         "     29  $1D     | " + kBlock + "| \n" + "     43  $2B     | " + HexOf(kDescription) +
         "\n" + std::string(61, ' ') + "| Description - " + described;
}

TEST(Sc1Header, ListsEveryItemAndLeavesTheLineOpen) {
  DecodeFixture fixture(HeaderBytes(), SceneryKind::Sc1);
  DecodeSc1Header(fixture.ctx, fixture.console);
  EXPECT_EQ(fixture.Listing(), ExpectedHeader());
  EXPECT_EQ(fixture.ctx.position, 74);
  fixture.console.Flush();
  EXPECT_EQ(fixture.console_sink.bytes, "\n\n");  // after the file size and after the text
}

TEST(Sc1Header, DescriptionBytesAreWrittenUnchanged) {
  DecodeFixture fixture(HeaderBytes(), SceneryKind::Sc1);
  DecodeSc1Header(fixture.ctx, fixture.console);
  fixture.listing.Flush();
  const std::string& raw = fixture.kept_listing.bytes;
  EXPECT_NE(raw.find(std::string("t ") + '\0' + " \r B a y "), std::string::npos);
  EXPECT_EQ(raw.find("EE"), std::string::npos);  // bytes 27 and 28 are never listed
}

TEST(Sc1Header, ShortFileListsTheMissingBytesAs00) {
  // A file of 2 bytes: every item after the first reads past the end and lists 00 bytes, not
  // the bytes of the item before.
  DecodeFixture fixture(HexBytes("34 12"), SceneryKind::Sc1);
  DecodeSc1Header(fixture.ctx, fixture.console);
  std::string listing = fixture.Listing();
  EXPECT_NE(listing.find(PadTo("      1  $1      | 34 12 ", 62) + "|  File Size =  4660 \n" +
                         PadTo("      3  $3      | 00 00 ", 62) + "| :1 Index Tabl 0 \n"),
            std::string::npos);
  EXPECT_EQ(fixture.ctx.position, 74);
  EXPECT_TRUE(fixture.reader.read_past_end());
}

// ---------------------------------------------------------------------------------------------
// Whole runs in memory.

using testkit::Crlf;
using testkit::kBlocks;

// The listing after the rule of the listing header: what the run wrote for the records.
std::string Body(const std::string& listing) {
  const std::string rule_end = Crlf(kBlocks + "\n\n");
  std::size_t at = listing.find(rule_end);
  return at == std::string::npos ? listing : listing.substr(at + rule_end.size());
}

// A run over the header's bytes as `name`, answered with the type, "bay", the start and the stop.
struct Sc1Run : testkit::MemoryRun {
  Sc1Run(const std::string& type, const std::string& name, const std::string& start,
         const std::string& stop)
      : MemoryRun({type, "bay", start, stop}) {
    fs.AddFile(name, HeaderBytes());
  }
};

TEST(Sc1Header, RunFromPositionOneListsTheHeaderThenRecordsFrom74) {
  Sc1Run run("SC1", "bay.sc1", "1", "74");
  ASSERT_EQ(run.Go(), 0);
  // The run's first empty line ends the description line.
  std::string expected = ExpectedHeader() + "\n\n" + kBlocks + "\n\n" +
                         PadTo("     74  $4A     | " + kFirstRecord, 62) + "|  ?0F?\n" +
                         "     80  $50     | ";
  EXPECT_EQ(Body(run.fs.Contents("bay.cod")), Crlf(expected));
  const std::string& shown = run.console.transcript();
  EXPECT_NE(shown.find("Stop Decoding at (\?\?\?\?\?)  ? 74\n\n\nP =  74       $4A\n"),
            std::string::npos);
}

TEST(Sc1Header, RunOverAFileShorterThanTheHeaderNotesTheMissingBytes) {
  Sc1Run run("SC1", "bay.sc1", "1", "40");
  run.fs.AddFile("bay.sc1", HexBytes("34 12"));
  ASSERT_EQ(run.Go(), 0);
  EXPECT_TRUE(testkit::EndsWith(run.console.transcript(),
                                "P =  74       $4A\nThe file ends within the last record; its "
                                "missing bytes are listed as 00\n"));
}

TEST(Sc1Header, RunFromPositionTwoDecodesTheHeaderBytesAsRecords) {
  // Byte 2 is 27, a record of 8 bytes.
  Sc1Run run("SC1", "bay.sc1", "2", "2");
  ASSERT_EQ(run.Go(), 0);
  EXPECT_EQ(
      Body(run.fs.Contents("bay.cod")),
      Crlf("\n\n" + kBlocks + "\n\n" + PadTo("      2  $2      | 27 01 00 FF FF 34 12 00 ", 62) +
           "|  ?27?\n" + "     10  $A      | "));
}

TEST(Sc1Header, ScnRunFromPositionOneHasNoHeader) {
  // Byte 1 is 10, a record of 5 bytes.
  Sc1Run run("SCN", "bay.scn", "1", "1");
  ASSERT_EQ(run.Go(), 0);
  EXPECT_EQ(Body(run.fs.Contents("bay.cod")),
            Crlf("\n\n" + kBlocks + "\n\n" + PadTo("      1  $1      | 10 27 01 00 FF ", 62) +
                 "|  ?10?\n" + "      6  $6      | "));
}

}  // namespace
}  // namespace terravex
