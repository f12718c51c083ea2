#include "records/record_walk.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <stdexcept>

#include "platform/interruption.h"
#include "records/geometry_sink.h"
#include "records/registry.h"

namespace terravex {
namespace {

constexpr int kCountByte = 2;
// A walk is seen by a few observers at most (the map, the job's progress, a caller's own).
constexpr std::size_t kMaxObservers = 4;
// The terminator scan clears this many record bytes first and looks at most this far.
constexpr int kTerminatorClear = 300;
constexpr int kTerminatorReach = 60;
constexpr std::uint8_t kTerminator = 0x19;
// What the rules read fits the record bytes: a count byte's length and the terminator scan.
static_assert(std::numeric_limits<std::uint8_t>::max() <= DecodeContext::kRecordBytes);
static_assert(kTerminatorReach <= kTerminatorClear &&
              kTerminatorClear <= DecodeContext::kRecordBytes);

// The bytes before the first 0x19 among the 60 from the type byte on, or 0 when there is none;
// the scanned bytes stay in the record bytes (a byte beyond the file's end reads as 0).
int ScanForTerminator(DecodeContext& ctx) {
  std::fill(ctx.record_bytes.begin() + 1, ctx.record_bytes.begin() + 1 + kTerminatorClear, 0);
  for (int i = 1; i <= kTerminatorReach; ++i) {
    ctx.record_bytes[static_cast<std::size_t>(i)] =
        ctx.scenery.ReadByte(WholePosition(ctx.position + i - 1));
    if (ctx.byte(i) == kTerminator) return i - 1;
  }
  return 0;
}

// Applies the type's length rule and reads the record's bytes for its decoder.
void ReadRecord(DecodeContext& ctx, RecordWriter& line, const LengthRule& rule) {
  switch (rule.kind) {
    case LengthKind::Fixed:
      line.Read(rule.length, rule.shown);
      return;
    case LengthKind::CountByte:
      ReadRecordTail(ctx, kCountByte);
      line.Read(ctx.byte(kCountByte));
      return;
    case LengthKind::Terminated:
      line.Read(ScanForTerminator(ctx));
      return;
  }
}

// DispatchRecord once the type byte is read and looked up.
RecordOutcome DispatchTyped(DecodeContext& ctx, const RecordType* type) {
  if (type == nullptr && RecordWriter::PlainListing(ctx))
    return RecordWriter::PlainUnknownByte(ctx);
  RecordWriter line(ctx);
  if (type != nullptr) {
    ReadRecord(ctx, line, type->length);
    RecordContext record(ctx, *type);
    type->family.decode(record, line);
  } else {
    line.UnknownByte();
  }
  RecordOutcome outcome = line.outcome();
  line.Finish();
  return outcome;
}

}  // namespace

RecordOutcome DispatchRecord(DecodeContext& ctx) {
  ReadRecordByte(ctx, ctx.position, 1);
  return DispatchTyped(ctx, FindRecordType(ctx.byte(1)));
}

std::int64_t WalkRecords(DecodeContext& ctx, std::initializer_list<RecordObserver*> observers) {
  // The observers that are there, once: a walk without any runs a loop that calls none.
  std::array<RecordObserver*, kMaxObservers> present{};
  std::size_t count = 0;
  if (ctx.map) present[count++] = ctx.map;
  for (RecordObserver* observer : observers) {
    if (!observer) continue;
    if (count == present.size()) throw std::logic_error("too many observers of a record walk");
    present[count++] = observer;
  }
  const std::span<RecordObserver* const> seen(present.data(), count);
  RecordWriter::OpenFirstLine(ctx);
  const std::int64_t before = ctx.records_walked;
  const bool plain = RecordWriter::PlainListing(ctx);
  for (;;) {
    StopIfAsked();
    double from = ctx.position;
    if (seen.empty()) {
      // With the listing alone, a run of bytes of unknown types is written at once.
      ReadRecordByte(ctx, ctx.position, 1);
      const RecordType* type = FindRecordType(ctx.byte(1));
      const std::int64_t run = plain && type == nullptr ? RecordWriter::PlainUnknownRun(ctx) : 0;
      if (run == 0) DispatchTyped(ctx, type);
      ctx.records_walked += run == 0 ? 1 : run;
    } else {
      for (RecordObserver* observer : seen) observer->RecordStarts(ctx);
      RecordOutcome outcome = DispatchRecord(ctx);
      ++ctx.records_walked;
      for (RecordObserver* observer : seen) observer->RecordEnds(ctx, from, outcome);
    }
    if (ctx.position > ctx.stop_position) break;
    if (ctx.scenery.PassedTheEnd(ctx.position)) break;
  }
  return ctx.records_walked - before;
}

}  // namespace terravex
