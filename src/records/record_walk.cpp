#include "records/record_walk.h"

#include "records/registry.h"

namespace terravex {

std::int64_t WalkRecords(DecodeContext& ctx, WalkObserver* observer) {
  RecordLine::OpenFirstLine(ctx);
  std::int64_t records = 0;
  for (;;) {
    if (observer) observer->BeforeRecord(ctx);
    double from = ctx.position;
    RecordOutcome outcome = DispatchRecord(ctx);
    ++records;
    if (observer) observer->AfterRecord(ctx, from, outcome);
    if (ctx.position > ctx.stop_position) return records;
    if (ctx.scenery.PassedTheEnd(ctx.position)) return records;
  }
}

}  // namespace terravex
