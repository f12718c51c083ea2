// The registry of record types: every row is found by its code, a family's rows share its kind
// of details, a row's effect on later records is what its decoder does, its length rule is what
// a walk of that type spans, and the names are fit for type lists.
#include "records/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;

// One record of the type, as long as its row says, followed by bytes of another record.
std::string RecordOfRule(const RecordType& type, int& length) {
  constexpr char kFiller = 0x07;  // a byte of no known type
  std::string record(1, static_cast<char>(type.code));
  switch (type.length.kind) {
    case LengthKind::Fixed:
      length = type.length.length;
      record.append(static_cast<std::size_t>(length - 1), kFiller);
      break;
    case LengthKind::CountByte:
      length = 5;
      record += static_cast<char>(length);
      record.append(3, kFiller);
      break;
    case LengthKind::Terminated:
      length = 4;
      record.append(3, kFiller);
      break;
  }
  return record + "\x19" + std::string(64, kFiller);
}

// Every row is found by its code and every other byte by none; every family has rows.
TEST(Registry, EveryRowIsFoundByItsCodeAndEveryFamilyHasRows) {
  std::set<int> codes;
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    EXPECT_EQ(FindRecordType(type.code), &type);
    EXPECT_NE(type.family.decode, nullptr);
    codes.insert(type.code);
  }
  for (int code = 0; code < 256; ++code) {
    if (!codes.contains(code)) {
      EXPECT_EQ(FindRecordType(static_cast<std::uint8_t>(code)), nullptr) << "code " << code;
    }
  }
  std::set<std::string_view> families(RecordFamilyNames().begin(), RecordFamilyNames().end());
  EXPECT_EQ(families.size(), RecordFamilyNames().size()) << "a family named twice";
  std::set<std::string_view> used;
  for (const RecordType& type : RecordTypes()) {
    EXPECT_TRUE(families.contains(type.family.name)) << type.name << ": " << type.family.name;
    used.insert(type.family.name);
  }
  EXPECT_EQ(used, families) << "a family without a row";
}

// The rows of a family are read by one decoder where the family has details of its own, and
// all hold details of one kind (none, or the family's).
TEST(Registry, EachFamilysRowsShareItsKindOfDetails) {
  std::map<std::string_view, std::size_t> kind_of_family;
  std::map<std::string_view, std::set<RecordDecoder>> decoders;
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    auto [known, added] = kind_of_family.emplace(type.family.name, type.family.details.index());
    EXPECT_EQ(known->second, type.family.details.index()) << "details of another kind";
    decoders[type.family.name].insert(type.family.decode);
  }
  for (const auto& [family, kind] : kind_of_family) {
    if (kind != 0) {
      EXPECT_EQ(decoders[family].size(), 1u) << family;
    }
  }
}

// What a row says a record does to those after it is what its decoder does: the current point
// it sets, the current point its line reads, and the block indent it opens or closes.
TEST(Registry, EachRowsStreamEffectIsWhatItsDecoderDoes) {
  constexpr Point kFirst{16000, 17000}, kSecond{18000, 15000};
  constexpr std::int64_t kIndented = DecodeContext::kDefaultDescriptionColumn + 6;
  constexpr std::int64_t kBlockIndent = 3;
  int ends = 0;
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    auto decode = [&](Point before, Point& after, std::int64_t& column) {
      int length = 0;
      DecodeFixture fixture(RecordOfRule(type, length), SceneryKind::Scn);
      fixture.ctx.position = 1;
      fixture.ctx.current_point = before;
      fixture.ctx.description_column = kIndented;
      DispatchRecord(fixture.ctx);
      after = fixture.ctx.current_point;
      column = fixture.ctx.description_column;
      return fixture.Listing();
    };
    Point after_first, after_second;
    std::int64_t column = 0, unused = 0;
    std::string first = decode(kFirst, after_first, column);
    std::string second = decode(kSecond, after_second, unused);
    bool sets = after_first.north != kFirst.north || after_first.east != kFirst.east;
    EXPECT_EQ(sets, type.effect == StreamEffect::SetsCurrentPoint);
    EXPECT_EQ(first != second, type.effect == StreamEffect::ReadsCurrentPoint);
    EXPECT_EQ(column == kIndented + kBlockIndent, type.effect == StreamEffect::OpensBlock);
    EXPECT_EQ(column == kIndented - kBlockIndent, type.effect == StreamEffect::ClosesBlock);
    if (type.effect == StreamEffect::EndOfData) {
      ++ends;
      EXPECT_EQ(type.length.kind, LengthKind::Fixed);
      EXPECT_EQ(type.length.length, 1) << "the one-byte end of a generated file";
    }
  }
  EXPECT_EQ(ends, 1) << "one type labels the end of the data";
}

TEST(Registry, NamesAreUniqueLowerCaseWords) {
  std::set<std::string_view> seen;
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(type.code);
    EXPECT_TRUE(seen.insert(type.name).second) << type.name << " twice";
    EXPECT_FALSE(type.name.empty());
    EXPECT_TRUE(std::all_of(type.name.begin(), type.name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    })) << type.name;
  }
}

// Every code is walked with only its row to go by: the record spans what the row's length rule
// gives, and the walk goes on right after it.
TEST(Registry, AWalkOfEveryCodeSpansWhatItsRowSays) {
  for (const RecordType& type : RecordTypes()) {
    SCOPED_TRACE(std::string(type.name));
    int length = 0;
    DecodeFixture fixture(RecordOfRule(type, length), SceneryKind::Scn);
    fixture.ctx.position = 1;
    RecordOutcome outcome = DispatchRecord(fixture.ctx);
    EXPECT_EQ(outcome.length, length);
    EXPECT_EQ(fixture.ctx.position, 1 + length);
  }
}

// The rules of the records that give their own length, at their edges: a count of 0 or 1, and
// a terminator that is missing or comes first.
TEST(Registry, CountedAndTerminatedRecordsAtTheirEdges) {
  struct Case {
    const char* what;
    std::string bytes;
    int length;
    double next;  // where the walk goes on
  };
  const Case cases[] = {
      {"count 0 spans nothing; the walk moves on one byte", std::string("\x0E\x00\x07", 3), 0, 2},
      {"count 1 is the type byte alone", std::string("\x8E\x01\x07", 3), 1, 2},
      {"count 255", "\x0E\xFF" + std::string(260, '\x07'), 255, 256},
      {"terminator right after the type byte", "\x53\x19\x07", 1, 2},
      {"terminator at the 60th byte", "\x53" + std::string(58, '\x07') + "\x19", 59, 60},
      {"no terminator among the first 60 bytes", "\x53" + std::string(59, '\x07') + "\x19", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeFixture fixture(c.bytes);
    fixture.ctx.position = 1;
    RecordOutcome outcome = DispatchRecord(fixture.ctx);
    EXPECT_EQ(outcome.length, c.length);
    EXPECT_EQ(fixture.ctx.position, c.next);
  }
}

TEST(Registry, AByteOfNoTypeIsARecordOfOneByte) {
  ASSERT_EQ(FindRecordType(0x07), nullptr);
  DecodeFixture fixture("\x07\x07");
  fixture.ctx.position = 1;
  RecordOutcome outcome = DispatchRecord(fixture.ctx);
  EXPECT_EQ(outcome.length, 1);
  EXPECT_FALSE(outcome.listed);
  EXPECT_EQ(fixture.ctx.position, 2);
}

}  // namespace
}  // namespace terravex
