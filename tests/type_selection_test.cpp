// Listing only some record types: every record is still walked (the current point and the
// description column are those of the whole walk), the other types write nothing and report
// nothing, and each listed record's line opens with its own position prefix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/field_sink.h"
#include "records/geometry_sink.h"
#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;
using testkit::StringSink;

// A point (position 1) that sets the current point, a line from it (15), a block opening (29)
// that moves the description column, a byte of no known type (30), and a second point (31).
const std::string kFile = HexBytes(
    "24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 "
    "2A 08 00 00 00 00 00 00 00 00 00 00 00 05 "
    "1B "
    "F0 "
    "24 00 00 00 E8 C3 00 00 00 00 00 00 02 00 ");

class MutedChannel {
 public:
  MutedChannel() : channel(sink, DecodeFixture::kListingWidth, TextChannel::kFileLineEnd) {}
  StringSink sink;
  TextChannel channel;
};

std::string WalkOnly(const TypeSelection& only, std::string* muted = nullptr) {
  DecodeFixture fixture(kFile);
  MutedChannel off;
  fixture.ctx.only = &only;
  fixture.ctx.muted = &off.channel;
  std::string listing = fixture.Walk();
  off.channel.Flush();
  if (muted) *muted = off.sink.bytes;
  return listing;
}

// The stretch of the full listing from one line start to another.
std::string Between(const std::string& full, const std::string& from, const std::string& to) {
  std::size_t start = full.find(from);
  std::size_t end = full.find(to, start + 1);
  EXPECT_NE(start, std::string::npos) << from;
  return full.substr(start, end - start);
}

TEST(TypeSelection, ListsOnlyTheChosenTypesWithTheContextOfTheWholeWalk) {
  std::string full = DecodeFixture(kFile).Walk();
  const std::string kLine = "     15  $F      | ";
  const std::string kBlock = "     29  $1D     | ";
  TypeSelection lines;
  lines.set(0x2A);
  // The line is drawn from the point before it, which is walked but not listed.
  std::string muted;
  EXPECT_EQ(WalkOnly(lines, &muted), Between(full, kLine, kBlock));
  EXPECT_NE(muted.find("Point @"), std::string::npos);
  EXPECT_EQ(muted.find("Line,"), std::string::npos);
}

TEST(TypeSelection, EachListedRecordOpensWithItsOwnPrefix) {
  TypeSelection chosen;
  chosen.set(0xF0);
  chosen.set(0x24);
  std::string listing = WalkOnly(chosen);
  // In the full listing the second point follows the unknown byte on its open line, without a
  // prefix; here each has a line of its own. The point stands one indent further right, after
  // the block opening that was walked.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < listing.size();) {
    std::size_t end = listing.find('\n', start);
    lines.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("      1  $1      | 24 00")) << lines[0];
  EXPECT_EQ(lines[1], "     30  $1E     | F0 ");
  EXPECT_TRUE(lines[2].starts_with("     31  $1F     | 24 00")) << lines[2];
  EXPECT_EQ(lines[2].find("| ....."), 64u);  // the description column moved by 3
}

// What a map is told.
class MapReports : public GeometrySink {
 public:
  void AddMark(const Mark& mark) override { marks.push_back(mark.kind); }
  void SetLineColour(std::string_view colour_name) override { colours.emplace_back(colour_name); }
  void SetSectionTime(SectionTime) override {}
  std::vector<MarkKind> marks;
  std::vector<std::string> colours;
};

TEST(TypeSelection, TheOtherTypesDrawNoMarkButSetTheColour) {
  // A line colour (12), then the file of the other tests: two points and a line.
  std::string file = HexBytes("12 0C ") + kFile;
  TypeSelection lines;
  lines.set(0x2A);
  for (bool chosen : {false, true}) {
    DecodeFixture fixture(file);
    MutedChannel off;
    MapReports map;
    fixture.ctx.map = &map;
    if (chosen) {
      fixture.ctx.only = &lines;
      fixture.ctx.muted = &off.channel;
    }
    fixture.Walk();
    EXPECT_EQ(map.colours, std::vector<std::string>{"Red"});
    std::vector<MarkKind> expected = {MarkKind::Line};
    if (!chosen) expected = {MarkKind::Point, MarkKind::Line, MarkKind::Point};
    EXPECT_EQ(map.marks, expected) << (chosen ? "only 2A" : "all types");
  }
}

}  // namespace
}  // namespace terravex
