// The synthetic scenery generator: the same seed gives the same bytes, files have the size asked
// for, and a valid stream is walked by the decoders record by record exactly where the generator
// placed its records, with an unrecognised byte only where one was planted.
#include "testkit/scenery_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/registry.h"
#include "testkit/decode_fixture.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::GenerateScenery;
using testkit::kSc1HeaderBytes;
using testkit::PlannedRecord;
using testkit::SceneryFileKind;
using testkit::SceneryOptions;

SceneryOptions Options(SceneryFileKind kind, std::size_t size, std::uint64_t seed) {
  SceneryOptions options;
  options.kind = kind;
  options.size = size;
  options.seed = seed;
  return options;
}

constexpr std::array kKinds = {SceneryFileKind::Valid, SceneryFileKind::Random,
                               SceneryFileKind::Sc1};

std::size_t HeaderBytes(SceneryFileKind kind) {
  return kind == SceneryFileKind::Sc1 ? kSc1HeaderBytes : 0;
}

TEST(SceneryGenerator, SameSeedGivesSameBytesAndOtherSeedsOthers) {
  for (SceneryFileKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::string first = GenerateScenery(Options(kind, 20000, 5));
    EXPECT_EQ(first, GenerateScenery(Options(kind, 20000, 5)));
    EXPECT_NE(first, GenerateScenery(Options(kind, 20000, 6)));
  }
}

// The generator is splitmix64, whose published sequence from the state 0 begins E220A8397B1DCDAF,
// 6E789E6AA1B965F4, 06C45D188009454F; a random file takes the top byte of each value. Pinning
// them keeps the samples and the benchmark's files the same across compilers and libraries.
TEST(SceneryGenerator, RandomFileFollowsThePublishedSequence) {
  testkit::SplitMix64 rng(0);
  EXPECT_EQ(rng.Next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(rng.Next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(rng.Next(), 0x06C45D188009454Full);
  EXPECT_EQ(GenerateScenery(Options(SceneryFileKind::Random, 3, 0)), "\xE2\x6E\x06");
}

TEST(SceneryGenerator, WritesExactlyTheSizeAskedFor) {
  // Sizes around the lengths where the filling of the last bytes changes its shape.
  const std::size_t sizes[] = {73, 74, 75, 200, 255, 256, 257, 258, 511, 4096, 65537, 100003};
  for (SceneryFileKind kind : kKinds) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " size " + std::to_string(size));
      std::vector<PlannedRecord> plan;
      std::string bytes = GenerateScenery(Options(kind, size, size), &plan);
      EXPECT_EQ(bytes.size(), size);
      std::size_t covered = HeaderBytes(kind);
      for (const PlannedRecord& record : plan) {
        ASSERT_EQ(record.offset, covered) << "records follow one another without a gap";
        covered += record.length;
      }
      if (kind == SceneryFileKind::Random) {
        EXPECT_TRUE(plan.empty());
      } else {
        EXPECT_EQ(covered, size);
      }
    }
  }
  for (std::size_t size : {0, 1, 2, 3}) {
    EXPECT_EQ(GenerateScenery(Options(SceneryFileKind::Valid, size, 1)).size(), size);
  }
  EXPECT_THROW(GenerateScenery(Options(SceneryFileKind::Sc1, 72, 1)), std::invalid_argument);
}

// Each planned record has the length its type gives: the fixed length, the count byte, or the
// bytes up to the 0x19 that follows.
TEST(SceneryGenerator, PlannedLengthsAreTheLengthsTheRecordsGive) {
  std::vector<PlannedRecord> plan;
  std::string bytes = GenerateScenery(Options(SceneryFileKind::Valid, 1 << 18, 3), &plan);
  for (const PlannedRecord& record : plan) {
    auto code = static_cast<std::uint8_t>(bytes[record.offset]);
    SCOPED_TRACE("record at offset " + std::to_string(record.offset));
    const RecordType* type = FindRecordType(code);
    if (record.unknown) {
      EXPECT_EQ(type, nullptr);
      EXPECT_EQ(record.length, 1);
      continue;
    }
    ASSERT_NE(type, nullptr);
    switch (type->length.kind) {
      case LengthKind::CountByte:
        EXPECT_EQ(record.length, static_cast<std::uint8_t>(bytes[record.offset + 1]));
        EXPECT_GE(record.length, 2);
        break;
      case LengthKind::Terminated:
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[record.offset + record.length]), 0x19);
        EXPECT_EQ(bytes.substr(record.offset, record.length).find('\x19'), std::string::npos);
        EXPECT_LE(record.length, 59);
        break;
      case LengthKind::Fixed:
        EXPECT_EQ(record.length, type->length.length);
        break;
    }
  }
}

// Whether the value is within the range, give or take the nearest step of its encoding.
bool WithinRange(double value, const ValueRange& range) {
  constexpr double kSlack = 0.001;
  double slack = kSlack * (range.high - range.low) + kSlack;
  return value >= range.low - slack && value <= range.high + slack;
}

// What the stream holds: every type, records that read the current point only after one that
// sets it, blocks that nest and are all closed (each as its registry row says), and every
// stored field with declared plausible values holding one of them.
TEST(SceneryGenerator, ValidStreamHoldsEveryTypeInPlausibleOrder) {
  std::vector<PlannedRecord> plan;
  std::string bytes = GenerateScenery(Options(SceneryFileKind::Valid, 1 << 20, 11), &plan);
  std::array<int, 256> seen{};
  int depth = 0, deepest = 0, unknown = 0, ranged = 0;
  bool after_point = false;
  for (const PlannedRecord& record : plan) {
    auto code = static_cast<std::uint8_t>(bytes[record.offset]);
    if (record.unknown) {
      ++unknown;
      after_point = false;
      continue;
    }
    ++seen[code];
    const RecordType& type = *FindRecordType(code);
    switch (type.effect) {
      case StreamEffect::SetsCurrentPoint:
        after_point = true;
        break;
      case StreamEffect::ReadsCurrentPoint:
        EXPECT_TRUE(after_point) << "relative record at " << record.offset;
        break;
      case StreamEffect::OpensBlock:
        deepest = std::max(deepest, ++depth);
        after_point = false;
        break;
      case StreamEffect::ClosesBlock:
        EXPECT_GE(--depth, 0);
        after_point = false;
        break;
      default:
        after_point = false;
    }
    std::uint8_t held[DecodeContext::kRecordBytes + 1] = {};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(record.offset), record.length,
                held + 1);
    FieldInput in{held, record.length, SceneryKind::Scn, 0, 0};
    ForEachField(type.fields, in, [&](const FieldDecl& field) {
      if (!field.stored() || !field.plausible.given()) return;
      ++ranged;
      std::string room;
      TemplateValue value = ReadField(field, in, room);
      ASSERT_FALSE(value.is_text()) << type.name << "." << field.name << " " << value.text();
      EXPECT_TRUE(WithinRange(value.number().value, field.plausible))
          << type.name << "." << field.name << " " << value.number().value << " at "
          << record.offset;
    });
  }
  EXPECT_GT(ranged, 0);
  for (const RecordType& type : RecordTypes()) {
    EXPECT_GT(seen[type.code], 0) << "type " << type.name << " never written";
  }
  EXPECT_EQ(depth, 0);
  EXPECT_GE(deepest, 2);
  EXPECT_GT(unknown, 0);
}

// Compares every turn of a walk with the plan; the first turn that differs stops the walk.
class PlanFollower : public RecordObserver {
 public:
  explicit PlanFollower(const std::vector<PlannedRecord>& plan) : plan_(plan) {}
  struct Stopped {};

  void RecordStarts(const DecodeContext& ctx) override {
    if (turns >= plan_.size()) Stop("more records walked than planned");
    if (ctx.position != plan_[turns].offset + 1.0) Stop("starts elsewhere than planned");
  }
  void RecordEnds(const DecodeContext&, double, RecordOutcome outcome) override {
    const PlannedRecord& record = plan_[turns];
    if (outcome.listed == record.unknown) Stop("listed against the plan");
    if (outcome.length != record.length) Stop("has another length than planned");
    ++turns;
  }
  void Stop(const std::string& what) {
    ADD_FAILURE() << "turn " << turns << " " << what;
    throw Stopped{};
  }

  std::size_t turns = 0;

 private:
  const std::vector<PlannedRecord>& plan_;
};

// Walks the stream with the decoders one record per turn; every turn must start where the plan
// put a record and be recognised unless the plan planted an unknown byte there.
void ExpectWalkFollowsPlan(SceneryFileKind kind, SceneryKind scenery_kind, std::size_t size,
                           int records_per_unknown) {
  SceneryOptions options = Options(kind, size, 21);
  options.records_per_unknown_byte = records_per_unknown;
  std::vector<PlannedRecord> plan;
  DecodeFixture fixture(GenerateScenery(options, &plan), scenery_kind);
  PlanFollower follower(plan);
  try {
    fixture.Walk(static_cast<double>(HeaderBytes(kind) + 1), 1e9f, &follower);
  } catch (const PlanFollower::Stopped&) {
    return;
  }
  EXPECT_EQ(follower.turns, plan.size());
  if (records_per_unknown == 0) {
    for (const PlannedRecord& record : plan) EXPECT_FALSE(record.unknown);
  }
}

TEST(SceneryGenerator, DecodersWalkValidStreamAsPlanned) {
  ExpectWalkFollowsPlan(SceneryFileKind::Valid, SceneryKind::Scn, 1 << 18, 0);
  ExpectWalkFollowsPlan(SceneryFileKind::Valid, SceneryKind::Scn, 1 << 18, 50);
}

TEST(SceneryGenerator, DecodersWalkSc1RecordsAfterTheHeaderAsPlanned) {
  ExpectWalkFollowsPlan(SceneryFileKind::Sc1, SceneryKind::Sc1, 1 << 16, 0);
  ExpectWalkFollowsPlan(SceneryFileKind::Sc1, SceneryKind::Sc1, 1 << 16, 50);
}

TEST(SceneryGenerator, Sc1HeaderHoldsSizeIndexAndDescription) {
  const std::size_t size = 40000;
  std::string bytes = GenerateScenery(Options(SceneryFileKind::Sc1, size, 9));
  auto word = [&](std::size_t position) {
    return static_cast<std::uint8_t>(bytes[position - 1]) +
           256 * static_cast<std::uint8_t>(bytes[position]);
  };
  EXPECT_EQ(word(1), static_cast<int>(size));
  int previous = 0;
  for (std::size_t entry = 3; entry <= 12; ++entry) {
    int at = word(1 + 2 * entry);
    EXPECT_GT(at, previous) << "index entry " << entry;
    EXPECT_LE(at, static_cast<int>(size));
    previous = at;
  }
  std::string description = bytes.substr(42, 31);
  EXPECT_EQ(description, "Synthetic valley               ");
}

}  // namespace
}  // namespace terravex
