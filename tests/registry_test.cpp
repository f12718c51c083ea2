// The registry of record types: each family holds exactly its codes, every row's length rule is
// what a walk of that type spans, and the names are fit for type lists.
#include "records/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;

TEST(Registry, EachFamilyHoldsExactlyItsCodes) {
  struct FamilyCodes {
    std::string_view family;
    std::set<int> codes;
  };
  const FamilyCodes families[] = {
      {"plain-tagged", {0x0F, 0x10, 0x13, 0x16, 0x18, 0x1B, 0x1C, 0x1E, 0x1F, 0x26, 0x27, 0x28,
                        0x29, 0x2B, 0x2E, 0x2F, 0x32, 0x33, 0x3B, 0x3D, 0x42, 0x43, 0x50, 0x51,
                        0x5A, 0x75, 0x82, 0x84, 0x86, 0x8C, 0xAC, 0xC0, 0xC4, 0xD0, 0xD6, 0xF4}},
      {"counted", {0x06, 0x0C, 0x0E, 0x14, 0x35, 0x47, 0x49, 0x4B, 0x53, 0x5B, 0x64, 0x79, 0x8E}},
      {"range-area", {0x00, 0x01, 0x02, 0x91, 0x92, 0x95, 0x96, 0x99, 0x9A, 0x9C, 0x9E, 0xA0}},
      {"navigation-aids", {0x05, 0x1D, 0x25, 0x3E, 0x4F}},
      {"runway-section", {0x03, 0x0B, 0x12, 0x19, 0x1A, 0x20, 0x21, 0x22, 0x23}},
      {"geometry", {0x24, 0x2A, 0x31, 0x40, 0x41}},
      {"end-of-data", {0xFF}},
  };
  std::vector<std::string_view> names(RecordFamilyNames().begin(), RecordFamilyNames().end());
  std::set<int> known;
  for (const FamilyCodes& f : families) {
    SCOPED_TRACE(f.family);
    EXPECT_NE(std::find(names.begin(), names.end(), f.family), names.end());
    std::set<int> codes;
    for (const RecordType& type : RecordTypes()) {
      if (type.family == f.family) codes.insert(type.code);
    }
    EXPECT_EQ(codes, f.codes);
    known.insert(f.codes.begin(), f.codes.end());
  }
  EXPECT_EQ(names.size(), std::size(families));
  for (int code = 0; code < 256; ++code) {
    const RecordType* type = FindRecordType(static_cast<std::uint8_t>(code));
    EXPECT_EQ(type != nullptr, known.contains(code)) << "code " << code;
    if (type != nullptr) {
      EXPECT_EQ(type->code, code);
      EXPECT_NE(type->decode, nullptr) << "code " << code;
    }
  }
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
