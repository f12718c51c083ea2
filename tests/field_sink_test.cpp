// The field sink: every value a record writes through its line comes back by name with its
// kind and format, the listing's own digits can be made from it, and each record's end gives
// its bytes and how many of them the listing shows. A sink never changes the listing.
#include "records/field_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "records/sc1_header.h"
#include "support/listing_text.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::HexBytes;

struct SeenField {
  std::string name;
  bool is_text;
  NumberKind kind;
  double value;
  std::string text;     // a text's value
  std::string written;  // WrittenText
};

struct SeenSpan {
  SpanKind kind;
  double position;
  int length;
  std::string bytes;  // hexadecimal, as the listing writes them
  int shown;
  bool listed;
  std::string text;
  std::vector<SeenField> fields;
};

class RecordingSink : public FieldSink {
 public:
  void AddField(const RecordField& field) override {
    char room[kWrittenTextMax];
    SeenField seen{std::string(field.name),         field.value.is_text(),
                   field.value.number().kind,       field.value.number().value,
                   std::string(field.value.text()), std::string(WrittenText(field, room))};
    pending_.push_back(seen);
  }
  void EndSpan(const SpanEnd& end) override {
    std::string bytes;
    for (int k = 1; k <= end.length; ++k) {
      char digits[2];
      HexByteDigits(end.bytes[k], digits);
      bytes += std::string(digits, 2) + " ";
    }
    spans.push_back({end.kind, end.position, end.length, bytes, end.shown, end.listed,
                     std::string(end.text), std::move(pending_)});
    pending_.clear();
  }
  std::vector<SeenSpan> spans;

 private:
  std::vector<SeenField> pending_;
};

// Walks the bytes with a recording sink.
std::vector<SeenSpan> SpansOf(const std::string& hex, SceneryKind kind = SceneryKind::Scn) {
  DecodeFixture fixture(HexBytes(hex), kind);
  RecordingSink sink;
  fixture.ctx.fields = &sink;
  fixture.Walk();
  return sink.spans;
}

TEST(FieldSink, DeclaredFieldsComeInOrderWithTheirValueAndKind) {
  // A point (north 16384, east 1000), then a line from it whose first end is half a unit east.
  std::vector<SeenSpan> spans = SpansOf(
      "24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 "
      "2A 08 00 00 00 00 00 00 00 00 00 00 00 05 ");
  ASSERT_EQ(spans.size(), 2u);
  const std::vector<SeenField>& point = spans[0].fields;
  ASSERT_EQ(point.size(), 4u);
  EXPECT_EQ(point[0].name, "bytes_2_4");
  EXPECT_EQ(point[0].text, "000000");
  EXPECT_EQ(point[1].name, "east");
  EXPECT_EQ(point[1].kind, NumberKind::Whole);
  EXPECT_EQ(point[1].value, 1000);
  EXPECT_EQ(point[3].name, "north");
  EXPECT_EQ(point[3].value, 16384);

  const std::vector<SeenField>& line = spans[1].fields;
  std::vector<std::string> names;
  for (const SeenField& f : line) names.push_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"from_east_offset", "from_z", "from_north_offset",
                                      "to_east_offset", "to_z", "to_north_offset", "dot_spacing",
                                      "from_north", "from_east", "to_north", "to_east"}));
  // The byte pair 08 00 is 8/256 sixteenths: half a unit, in single precision.
  EXPECT_EQ(line[0].kind, NumberKind::Single);
  EXPECT_EQ(line[0].value, 0.5);
  EXPECT_EQ(line[6].kind, NumberKind::Int16);
  EXPECT_EQ(line[6].value, 5);
  // The first end's east is the current point's plus the offset.
  EXPECT_EQ(line[8].value, 1000.5);
  EXPECT_EQ(line[7].value, 16384);
}

TEST(FieldSink, FrequenciesAreNumbersUnlessTheirDigitsAreNotDecimal) {
  // A VOR station at 113.50 MHz, and one whose frequency byte 1A is no BCD.
  for (const auto& [hex, is_text, value, text] :
       {std::tuple{"1D 50 13 00 00 64 00 00 00 C8 00 ", false, 113.5, ""},
        std::tuple{"1D 50 1A 00 00 64 00 00 00 C8 00 ", true, 0.0, "011A.50"}}) {
    SCOPED_TRACE(hex);
    std::vector<SeenSpan> spans = SpansOf(hex);
    ASSERT_EQ(spans.size(), 1u);
    const std::vector<SeenField>& f = spans[0].fields;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].name, "frequency");
    EXPECT_EQ(f[0].is_text, is_text);
    if (is_text) {
      EXPECT_EQ(f[0].text, text);
    } else {
      EXPECT_EQ(f[0].value, value);
    }
    EXPECT_EQ(f[2].name, "north");
    EXPECT_EQ(f[2].kind, NumberKind::Double);
    EXPECT_EQ(f[2].value, 16583);  // the coordinate word C8 00
    EXPECT_EQ(f[3].name, "station");
    EXPECT_EQ(f[3].text, "VOR");
  }
}

TEST(FieldSink, SpanEndsGiveBytesShownListedAndTheDescription) {
  struct Case {
    const char* hex;
    int length;
    int shown;
    bool listed;
    const char* text;
  };
  for (const Case& c : {
           // Record 49 spans 32 bytes and shows 20 of them.
           Case{"49 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 "
                "1A 1B 1C 1D 1E 1F ",
                32, 20, true, "?49?"},
           // A range record of another sub-type is passed over.
           Case{"92 07 00 00 00 00 ", 6, 0, false, ""},
           // A byte of a type no decoder knows is written bare and counts as not listed.
           Case{"F0 ", 1, 1, false, ""},
           // A counted record whose count is 0 spans no bytes (the walk still moves on by one).
           Case{"0E 00 ", 0, 0, true, "?0E? Variable length line"},
           // Bytes first, then the description without "| ".
           Case{"40 80 00 00 01 ", 5, 5, true, "0.0000N     0.0000E     16.0000N    8.0000E"},
           // A separator line with its position, then a prefix and the record's own line.
           Case{"22 00 00 ", 3, 3, true,
                "------------------------------------------------------------------------- "
                "1  $01\n?22?"},
           // A description over several lines, the bytes and "| " of each left out.
           Case{"4F 50 13 00 00 64 00 00 00 C8 00 0E 01 00 00 ", 15, 15, true,
                "ILS     Freq 0113.5 at 16583.0000 N  16483.0000 E        P =  1  $1\n"
                "Approach Course =  90\nGlide Slope     =  0"},
       }) {
    SCOPED_TRACE(c.hex);
    std::vector<SeenSpan> spans = SpansOf(c.hex);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans[0].kind, SpanKind::Record);
    EXPECT_EQ(spans[0].position, 1);
    EXPECT_EQ(spans[0].length, c.length);
    EXPECT_EQ(spans[0].shown, c.shown);
    EXPECT_EQ(spans[0].listed, c.listed);
    EXPECT_EQ(spans[0].bytes, std::string(c.hex).substr(0, 3 * static_cast<std::size_t>(c.length)));
    EXPECT_EQ(spans[0].text, c.text);
  }
}

TEST(FieldSink, ScOneHeaderItemsAndTheirUnreadBytes) {
  std::string file = testkit::GenerateScenery({.kind = testkit::SceneryFileKind::Sc1, .size = 200});
  DecodeFixture fixture(file, SceneryKind::Sc1);
  RecordingSink sink;
  fixture.ctx.fields = &sink;
  DecodeSc1Header(fixture.ctx, fixture.console);
  ASSERT_EQ(sink.spans.size(), 16u);
  double position = 1;
  for (const SeenSpan& span : sink.spans) {
    EXPECT_EQ(span.position, position);
    position += span.length;
  }
  EXPECT_EQ(position, 74);
  EXPECT_EQ(sink.spans[0].kind, SpanKind::HeaderItem);
  ASSERT_EQ(sink.spans[0].fields.size(), 1u);
  EXPECT_EQ(sink.spans[0].fields[0].value,
            static_cast<unsigned char>(file[0]) + 256 * static_cast<unsigned char>(file[1]));
  EXPECT_EQ(sink.spans[13].kind, SpanKind::Gap);  // bytes 27 and 28
  EXPECT_EQ(sink.spans[13].position, 27);
  EXPECT_EQ(sink.spans[15].fields[0].text, file.substr(42, 31));
}

TEST(FieldSink, EveryReportedFieldHasANameAndTheListingIsUnchanged) {
  for (testkit::SceneryFileKind kind :
       {testkit::SceneryFileKind::Valid, testkit::SceneryFileKind::Random}) {
    std::string file = testkit::GenerateScenery({.kind = kind, .size = 64 * 1024, .seed = 7});
    DecodeFixture plain(file);
    std::string expected = plain.Walk();
    DecodeFixture with_sink(file);
    RecordingSink sink;
    with_sink.ctx.fields = &sink;
    EXPECT_EQ(with_sink.Walk(), expected);
    double position = 1;
    for (const SeenSpan& span : sink.spans) {
      ASSERT_EQ(span.position, position);
      position += span.length > 0 ? span.length : 1;
      for (const SeenField& field : span.fields) {
        EXPECT_FALSE(field.name.empty()) << "at " << span.position << ": " << span.bytes;
      }
    }
    EXPECT_GT(position, static_cast<double>(file.size()));
  }
}

}  // namespace
}  // namespace terravex
