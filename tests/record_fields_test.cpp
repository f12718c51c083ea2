// The fields each record type declares: every byte after the type byte belongs to exactly one
// stored field, derived fields name fields that exist, and small records report the values
// their bytes mean (the listing's worked examples among them).
#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "records/field_sink.h"
#include "records/registry.h"
#include "support/listing_text.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

// Every set of fields a record of the type can have: the common ones with each variant's, and
// with the fields for any other selector value.
std::vector<std::vector<const FieldDecl*>> FieldSetsOf(const TypeFields& type) {
  std::vector<std::vector<const FieldDecl*>> sets;
  auto with = [&](std::span<const FieldDecl> more) {
    std::vector<const FieldDecl*> set;
    for (const FieldDecl& field : type.fields) set.push_back(&field);
    for (const FieldDecl& field : more) set.push_back(&field);
    sets.push_back(set);
  };
  for (const FieldVariant& variant : type.variants) with(variant.fields);
  with(type.otherwise);
  return sets;
}

TEST(RecordFields, EveryByteAfterTheTypeByteIsInExactlyOneStoredField) {
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    bool fixed = type.length.kind == LengthKind::Fixed;
    for (const std::vector<const FieldDecl*>& set : FieldSetsOf(type.fields)) {
      std::vector<int> owners(DecodeContext::kRecordBytes + 1, 0);
      int last = 1;
      bool to_the_end = false;
      for (const FieldDecl* field : set) {
        if (!field->stored()) continue;
        ASSERT_GE(field->offset, 2) << field->name;
        if (field->width == 0) {
          EXPECT_FALSE(to_the_end) << field->name << ": two fields run to the record's end";
          to_the_end = true;
        }
        int end = field->width > 0 ? field->offset + field->width - 1
                  : fixed          ? type.length.length
                                   : field->offset;
        for (int k = field->offset; k <= end; ++k) ++owners[static_cast<std::size_t>(k)];
        last = std::max(last, end);
      }
      int length = fixed ? type.length.length : last;
      if (fixed) {
        EXPECT_EQ(last, length) << "the fields end before or after the record";
      } else {
        EXPECT_TRUE(to_the_end) << "a record of its own length has a field to its end";
      }
      for (int k = 2; k <= length; ++k) {
        EXPECT_EQ(owners[static_cast<std::size_t>(k)], 1) << "byte " << k;
      }
    }
  }
}

TEST(RecordFields, NamesAreUniqueAndDerivedFieldsComeFromDeclaredOnes) {
  // What a derived field may come from besides the record's fields.
  const std::set<std::string> kContext = {"the current point", "the type"};
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    for (const std::vector<const FieldDecl*>& set : FieldSetsOf(type.fields)) {
      std::set<std::string> names;
      for (const FieldDecl* field : set) {
        EXPECT_TRUE(names.insert(std::string(field->name)).second) << field->name << " twice";
        EXPECT_FALSE(field->meaning.empty()) << field->name;
      }
      for (const FieldDecl* field : set) {
        if (field->stored()) continue;
        ASSERT_NE(field->derive, nullptr) << field->name;
        // "a, b and the current point": each part names a field or the context.
        std::string from(field->derived_from);
        for (std::string part : {std::string(", "), std::string(" and ")}) {
          for (std::size_t at; (at = from.find(part)) != std::string::npos;) {
            from.replace(at, part.size(), "|");
          }
        }
        std::size_t start = 0;
        for (;;) {
          std::size_t bar = from.find('|', start);
          std::string source = from.substr(start, bar - start);
          EXPECT_TRUE(names.contains(source) || kContext.contains(source))
              << field->name << " is derived from " << source << ", which is no field";
          if (bar == std::string::npos) break;
          start = bar + 1;
        }
      }
    }
  }
}

// A field as a record reported it: its value as a text, a name or a number.
struct Reported {
  std::string name;
  std::string value;  // a text's value, or the number in the shortest form
};

class FieldsOfRecords : public FieldSink {
 public:
  void AddField(const RecordField& field) override {
    std::string value;
    if (field.value.is_text()) {
      value = "'" + std::string(field.value.text()) + "'";
    } else {
      char text[32];
      value.assign(text, std::to_chars(text, text + sizeof text, field.value.number().value).ptr);
    }
    pending_.push_back({std::string(field.name), value});
  }
  void EndSpan(const SpanEnd& end) override {
    if (end.kind == SpanKind::Record) records.push_back(std::move(pending_));
    pending_.clear();
  }
  std::vector<std::vector<Reported>> records;

 private:
  std::vector<Reported> pending_;
};

// The fields of the last record of the bytes, as "name=value" each.
std::vector<std::string> FieldsOfLastRecord(const std::string& hex) {
  testkit::DecodeFixture fixture(testkit::HexBytes(hex));
  FieldsOfRecords sink;
  fixture.ctx.fields = &sink;
  fixture.Walk();
  std::vector<std::string> fields;
  if (sink.records.empty()) return fields;
  for (const Reported& field : sink.records.back())
    fields.push_back(field.name + "=" + field.value);
  return fields;
}

TEST(RecordFields, RecordsReportWhatTheirBytesMean) {
  struct Case {
    const char* hex;
    std::vector<std::string> fields;
  };
  for (const Case& c : {
           // A runway: direction 63 is runway 9, 5 thousand feet, width 45 × 10 / 3 feet.
           Case{"03 3F 00 05 2D 00 ",
                {"direction=63", "byte_3=0", "length=5000", "width_units=45", "byte_6=0",
                 "number=9", "opposite_number=27", "width=150"}},
           // A beacon at 345 kHz: BCD digits, the last two first.
           Case{"05 45 03 00 00 00 00 00 00 00 00 ",
                {"frequency=345", "bytes_4_5='0000'", "east=0", "bytes_8_9='0000'", "north=0"}},
           // Night on record 0B, and a byte the table does not name, as its number.
           Case{"0B 11 00 ", {"time_of_day='night'", "byte_3=0"}},
           Case{"0B 04 00 ", {"time_of_day=4", "byte_3=0"}},
           // A colour without its padding, named or unknown.
           Case{"12 0C ", {"colour='Red'"}},
           Case{"12 BF ", {"colour='???? - BF'"}},
           // Record 1A is a colour only with sub-type E2.
           Case{"1A E2 00 00 0C ", {"sub_type=226", "bytes_3_4='0000'", "colour='Red'"}},
           Case{"1A 01 00 00 0C ", {"sub_type=1", "bytes_3_4='0000'", "byte_5=12"}},
           // Markers are named by their item; an approach course is V / 3.
           Case{"25 F8 00 00 00 ", {"item='outer-marker'", "byte_3=0", "bytes_4_5='0000'"}},
           Case{"25 FE 00 2A 03 ", {"item='approach-course'", "byte_3=0", "course=270"}},
           Case{"25 24 00 50 13 ", {"item='frequency'", "byte_3=0", "frequency=113.5"}},
           // A location: 1000 units of range are 130 miles (0.13 in single precision, rounded).
           Case{"3E 00 00 D5 03 2C FC E8 03 ",
                {"bytes_2_3='0000'", "north=17364", "east=15404", "range=1000", "miles=130"}},
           // An east range: the distance between its limits, in units and miles.
           Case{"92 02 98 FA 28 FC ",
                {"sub_type=2", "from=15000", "to=15400", "delta=400", "miles=52"}},
           // A line without a current point: its offsets as stored, its places 0.
           Case{"2A 00 81 80 00 00 01 00 00 00 00 00 00 05 ",
                {"from_east_offset=-2032", "from_z=8", "from_north_offset=16", "to_east_offset=0",
                 "to_z=0", "to_north_offset=0", "dot_spacing=5", "from_north=0", "from_east=0",
                 "to_north=0", "to_east=0"}},
           // An offset point after a point at north 16384, east 1000, in an SCN file.
           Case{"24 00 00 00 E8 C3 00 00 00 00 00 00 01 00 "
                "31 5A 10 00 6E 00 20 00 ",
                {"byte_2=90", "east_offset=1", "word_5=110", "north_offset=2", "north=16386",
                 "east=1001", "a_reading=1200"}},
           // A record the listing does not decode: its bytes after the type byte.
           Case{"0F 01 02 03 04 05 ", {"content='0102030405'"}},
           Case{"0E 05 AA BB CC ", {"count=5", "content='AABBCC'"}},
       }) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(FieldsOfLastRecord(c.hex), c.fields);
  }
}

}  // namespace
}  // namespace terravex
