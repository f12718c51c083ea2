#include "records/record_walk.h"

#include <algorithm>

#include "records/registry.h"

namespace terravex {
namespace {

constexpr int kCountByte = 2;
// The terminator scan clears this many record bytes first and looks at most this far.
constexpr int kTerminatorClear = 300;
constexpr int kTerminatorReach = 60;
constexpr std::uint8_t kTerminator = 0x19;

// Scans from the record's type byte for the first byte 0x19 among the first 60 and returns the
// number of bytes before it, or 0 when there is none. The scanned bytes stay in the record
// bytes; a byte beyond the end of the file reads as 0.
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
void ReadRecord(DecodeContext& ctx, RecordLine& line, const LengthRule& rule) {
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

}  // namespace

RecordOutcome DispatchRecord(DecodeContext& ctx) {
  ReadRecordByte(ctx, ctx.position, 1);
  RecordLine line(ctx);
  const RecordType* type = FindRecordType(ctx.byte(1));
  if (type != nullptr) {
    ReadRecord(ctx, line, type->length);
    RecordContext record(ctx);
    type->decode(record, line);
  } else {
    line.UnknownByte();
  }
  RecordOutcome outcome = line.outcome();
  line.Finish();
  return outcome;
}

std::int64_t WalkRecords(DecodeContext& ctx, std::initializer_list<RecordObserver*> observers) {
  RecordLine::OpenFirstLine(ctx);
  std::int64_t records = 0;
  for (;;) {
    for (RecordObserver* observer : observers) {
      if (observer) observer->RecordStarts(ctx);
    }
    double from = ctx.position;
    RecordOutcome outcome = DispatchRecord(ctx);
    ++records;
    for (RecordObserver* observer : observers) {
      if (observer) observer->RecordEnds(ctx, from, outcome);
    }
    if (ctx.position > ctx.stop_position) return records;
    if (ctx.scenery.PassedTheEnd(ctx.position)) return records;
  }
}

}  // namespace terravex
