#include "records/record_walk.h"

#include "records/registry.h"

namespace terravex {

std::int64_t WalkRecords(DecodeContext& ctx, std::int64_t known_length, WalkObserver* observer) {
  RecordLine::OpenFirstLine(ctx);
  std::int64_t records = 0;
  for (;;) {
    if (observer) observer->BeforeRecord(ctx);
    double from = ctx.position;
    RecordOutcome outcome = DispatchRecord(ctx);
    ++records;
    if (observer) observer->AfterRecord(ctx, from, outcome);
    if (ctx.position > ctx.stop_position) return records;
    if (ctx.position > static_cast<double>(known_length)) {
      // Asked again only here: the file may have grown since the length was last known.
      known_length = ctx.scenery.Length();
      if (ctx.position > static_cast<double>(known_length)) return records;
    }
  }
}

}  // namespace terravex
