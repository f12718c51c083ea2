// The fields each record type reports: for one generated record of every type of the registry
// (so a new type cannot be left out), the names its fields come by, and for every number and text
// the listing's own digits of it standing in the record's description.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/field_sink.h"
#include "records/registry.h"
#include "support/listing_text.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

using Names = std::vector<std::string>;

struct Seen {
  Names names;
  std::vector<std::string> written;  // WrittenText of each field
  std::string text;
};

// The first record of each type a walk ends, with its fields.
class FirstOfEachType : public FieldSink {
 public:
  void AddField(const RecordField& field) override {
    char room[kWrittenTextMax];
    pending_.names.emplace_back(field.name);
    pending_.written.emplace_back(WrittenText(field, room));
  }
  void EndSpan(const SpanEnd& end) override {
    if (end.kind == SpanKind::Record && !first.contains(end.bytes[1])) {
      pending_.text = end.text;
      first[end.bytes[1]] = pending_;
    }
    pending_ = {};
  }
  std::map<int, Seen> first;

 private:
  Seen pending_;
};

// The types whose generated record reports fields; every other type reports none.
const std::map<int, Names> kFieldsOfType = {
    {0x00, {"from", "to"}},
    {0x01, {"first", "second", "third"}},
    {0x02, {"first", "second", "third"}},
    {0x03, {"number", "opposite_number", "length", "width"}},
    {0x05, {"frequency", "north", "east"}},
    {0x0B, {"time_of_day"}},
    {0x12, {"colour"}},
    {0x1D, {"station", "frequency", "north", "east"}},
    {0x23, {"time_of_day"}},
    {0x24, {"north", "east"}},
    {0x2A, {"dot_spacing", "from_north", "from_east", "from_north_offset", "from_east_offset",
            "from_z", "to_north", "to_east", "to_north_offset", "to_east_offset", "to_z"}},
    {0x31, {"value", "north", "east", "north_offset", "east_offset", "a"}},
    {0x3E, {"north", "east", "range", "miles"}},
    {0x40, {"north", "east", "north_offset", "east_offset"}},
    {0x41, {"north", "east", "north_offset", "east_offset"}},
    {0x4F, {"station", "frequency", "north", "east", "course", "glide_slope"}},
    {0x91, {"from", "to"}},
    {0x92, {"from", "to", "delta", "miles"}},
    {0x96, {"from", "to"}},
    {0x99, {"from", "to"}},
    {0x9A, {"from", "to", "delta", "miles"}},
    {0x9C, {"from", "to"}},
    {0x9E, {"from", "to"}},
    {0xA0, {"from", "to"}},
};

// Fields whose value the listing shows as a text of its own, not as its digits.
const std::set<std::string> kShownOtherwise = {"time_of_day"};

void ExpectWrittenInText(const Seen& seen) {
  for (std::size_t i = 0; i < seen.names.size(); ++i) {
    if (kShownOtherwise.contains(seen.names[i])) continue;
    EXPECT_NE(seen.text.find(seen.written[i]), std::string::npos)
        << seen.names[i] << " '" << seen.written[i] << "' is not in: " << seen.text;
  }
}

TEST(RecordFields, EveryTypeReportsItsFieldsAsTheListingWritesThem) {
  std::string file = testkit::GenerateScenery(
      {.kind = testkit::SceneryFileKind::Valid, .size = 200000, .seed = 1});
  testkit::DecodeFixture fixture(file);
  FirstOfEachType sink;
  fixture.ctx.fields = &sink;
  fixture.Walk();
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    auto seen = sink.first.find(type.code);
    ASSERT_NE(seen, sink.first.end()) << "the generated file has no record of this type";
    auto expected = kFieldsOfType.find(type.code);
    EXPECT_EQ(seen->second.names, expected == kFieldsOfType.end() ? Names{} : expected->second);
    ExpectWrittenInText(seen->second);
  }
}

TEST(RecordFields, ApproachItemsReportTheValueOfTheirSubType) {
  struct Case {
    const char* hex;
    Names names;
  };
  for (const Case& c : {
           Case{"25 E2 00 0C 06 ", {"first_colour", "second_colour"}},
           Case{"25 FC 00 10 27 ", {"glide_slope"}},
           Case{"25 EF 00 10 27 ", {"altitude"}},
           Case{"25 FE 00 0E 01 ", {"course"}},
           Case{"25 24 00 50 13 ", {"frequency"}},
           Case{"25 F8 00 00 00 ", {}},  // a marker: its name alone
       }) {
    SCOPED_TRACE(c.hex);
    testkit::DecodeFixture fixture(testkit::HexBytes(c.hex));
    FirstOfEachType sink;
    fixture.ctx.fields = &sink;
    fixture.Walk();
    ASSERT_TRUE(sink.first.contains(0x25));
    EXPECT_EQ(sink.first[0x25].names, c.names);
    ExpectWrittenInText(sink.first[0x25]);
  }
}

}  // namespace
}  // namespace terravex
