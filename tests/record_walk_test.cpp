// The record walk with and without observers and sinks: a walk that nobody watches calls no
// observer, and one that writes the listing alone lists bytes of unknown types the short way;
// both must list and count exactly what the walk with them does.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/field_sink.h"
#include "testkit/decode_fixture.h"
#include "testkit/scenery_generator.h"

namespace terravex {
namespace {

using testkit::DecodeFixture;
using testkit::GenerateScenery;
using testkit::PlannedRecord;
using testkit::SceneryFileKind;
using testkit::SceneryOptions;

constexpr double kNoStop = 1e9;

// Writes down every turn it sees and checks that each record starts where the one before ended.
struct TurnLog : RecordObserver {
  void RecordStarts(const DecodeContext& ctx) override {
    EXPECT_EQ(ctx.position, next);
    starts.push_back(ctx.position);
  }
  void RecordEnds(const DecodeContext& ctx, double from, RecordOutcome outcome) override {
    EXPECT_EQ(from, starts.back());
    EXPECT_EQ(ctx.position, from + (outcome.length > 0 ? outcome.length : 1));
    next = ctx.position;
    ++ends;
  }
  double next = 1;
  std::vector<double> starts;
  std::int64_t ends = 0;
};

struct WalkCase {
  const char* name;
  SceneryFileKind kind;
  std::uint64_t seed;
};

TEST(RecordWalk, UnobservedWalkListsAndCountsAsTheObservedOne) {
  const WalkCase cases[] = {
      {"valid", SceneryFileKind::Valid, 5},
      {"random", SceneryFileKind::Random, 6},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlannedRecord> plan;
    const std::string bytes = GenerateScenery({.kind = c.kind, .size = 64 * 1024, .seed = c.seed},
                                              c.kind == SceneryFileKind::Valid ? &plan : nullptr);
    DecodeFixture alone(bytes);
    alone.ctx.stop_position = kNoStop;
    const std::int64_t alone_count = WalkRecords(alone.ctx);
    DecodeFixture watched(bytes);
    watched.ctx.stop_position = kNoStop;
    TurnLog log;
    const std::int64_t watched_count = WalkRecords(watched.ctx, {nullptr, &log, nullptr});

    EXPECT_EQ(alone.Listing(), watched.Listing());
    EXPECT_GT(alone_count, 1000);
    EXPECT_EQ(alone_count, watched_count);
    EXPECT_EQ(alone.ctx.records_walked, alone_count);
    EXPECT_EQ(watched.ctx.records_walked, watched_count);
    EXPECT_EQ(log.ends, watched_count);
    EXPECT_EQ(alone.ctx.position, watched.ctx.position);
    if (!plan.empty()) {
      // A valid stream is walked record by record as it was made.
      ASSERT_EQ(log.starts.size(), plan.size());
      for (std::size_t i = 0; i < plan.size(); ++i) {
        ASSERT_EQ(log.starts[i], static_cast<double>(plan[i].offset + 1)) << "record " << i;
      }
    }
  }
}

// Takes every field and record end and keeps only their number.
struct CountingSink : FieldSink {
  void AddField(const RecordField&) override { ++fields; }
  void EndSpan(const SpanEnd&) override { ++ends; }
  std::int64_t fields = 0;
  std::int64_t ends = 0;
};

// A listing alone takes the short way for bytes of unknown types; with a field sink every
// record goes through the whole record line. Both list the same bytes.
TEST(RecordWalk, ListingAloneIsTheListingBesideAFieldSink) {
  const WalkCase cases[] = {
      {"random", SceneryFileKind::Random, 8},
      {"valid", SceneryFileKind::Valid, 9},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One unknown byte in every few records, so that runs of them meet listed records.
    const std::string bytes = GenerateScenery(
        {.kind = c.kind, .size = 64 * 1024, .seed = c.seed, .records_per_unknown_byte = 3});
    DecodeFixture alone(bytes);
    alone.ctx.stop_position = kNoStop;
    const std::int64_t alone_count = WalkRecords(alone.ctx);
    DecodeFixture reported(bytes);
    reported.ctx.stop_position = kNoStop;
    CountingSink sink;
    reported.ctx.fields = &sink;
    const std::int64_t reported_count = WalkRecords(reported.ctx);

    EXPECT_EQ(alone.Listing(), reported.Listing());
    EXPECT_EQ(alone_count, reported_count);
    EXPECT_EQ(sink.ends, reported_count);
    EXPECT_EQ(alone.ctx.position, reported.ctx.position);
    EXPECT_EQ(alone.ctx.previous_record_listed, reported.ctx.previous_record_listed);
  }
}

// An observer that fails at a chosen turn, before or after that record is decoded.
struct FailAtTurn : RecordObserver {
  FailAtTurn(int turn, bool before) : turn(turn), before(before) {}
  void RecordStarts(const DecodeContext&) override {
    if (before && ++turns == turn) throw std::runtime_error("stop");
  }
  void RecordEnds(const DecodeContext&, double, RecordOutcome) override {
    if (!before && ++turns == turn) throw std::runtime_error("stop");
  }
  int turn;
  bool before;
  int turns = 0;
};

TEST(RecordWalk, CountStandsWhenAFailureEndsTheWalk) {
  struct Case {
    bool before;
    std::int64_t walked;  // the records decoded when the fifth turn fails
  };
  for (const Case c : {Case{true, 4}, Case{false, 5}}) {
    SCOPED_TRACE(c.before ? "before the record" : "after the record");
    DecodeFixture fixture(std::string(100, '\x04'));
    fixture.ctx.stop_position = kNoStop;
    fixture.ctx.records_walked = 7;  // an earlier walk over the same context
    FailAtTurn failing(5, c.before);
    EXPECT_THROW(WalkRecords(fixture.ctx, {&failing}), std::runtime_error);
    EXPECT_EQ(fixture.ctx.records_walked, 7 + c.walked);
  }
}

}  // namespace
}  // namespace terravex
