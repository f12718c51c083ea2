#include "records/record_framing.h"

#include "platform/run_failure.h"
#include "text/invariant.h"

namespace terravex {

void ReadRecordByteSlow(DecodeContext& ctx, double position, int k) {
  std::int64_t whole = WholePosition(position);
  if (whole < 1) throw RunFailure("Bad record number");
  ctx.record_bytes[static_cast<std::size_t>(k)] = ctx.scenery.ReadByte(whole);
}

void ReadRecordTailSlow(DecodeContext& ctx, int n) {
  // The length rules give at most a count byte's 255 bytes (record_walk.cpp, the registry and
  // the SC1 header's items are checked against the room when built).
  TERRAVEX_INVARIANT(n <= DecodeContext::kRecordBytes);
  // From a whole position the bytes lie at consecutive whole positions.
  std::int64_t first = RoundHalfEven(ctx.position);
  if (static_cast<double>(first) == ctx.position && first >= 1 &&
      first + n - 1 <= kLastWholePosition) {
    if (n > 0 && ctx.scenery.ReadRun(first, n, &ctx.record_bytes[1])) return;
    for (int k = 0; k < n; ++k) {
      ctx.record_bytes[static_cast<std::size_t>(k + 1)] = ctx.scenery.ReadByte(first + k);
    }
  } else {
    for (int k = 0; k < n; ++k) ReadRecordByte(ctx, ctx.position + k, k + 1);
  }
}

}  // namespace terravex
