// Record framing: reading a record's bytes at its position; the positions' texts and the prefix
// of every record line are in position_prefix.h. The record-line writer (record_writer.h) builds
// on both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/decode_context.h"
#include "records/position_prefix.h"

namespace terravex {

// Reads the byte that a position addresses into record byte k. Throws RunFailure "Bad record
// number" for a position below 1 and "Overflow" beyond the 32-bit positions.
void ReadRecordByteSlow(DecodeContext& ctx, double position, int k);
inline void ReadRecordByte(DecodeContext& ctx, double position, int k) {
  // The usual position, a whole one within the 32-bit positions, needs no rounding or checks.
  if (position >= 1 && position <= static_cast<double>(kLastWholePosition)) {
    auto whole = static_cast<std::int64_t>(position);
    if (static_cast<double>(whole) == position) {
      ctx.record_bytes[static_cast<std::size_t>(k)] = ctx.scenery.ReadByte(whole);
      return;
    }
  }
  ReadRecordByteSlow(ctx, position, k);
}

// Reads the n bytes at position, position + 1, ... into record bytes 1..n. A byte beyond the
// end of the file reads as 0.
void ReadRecordTailSlow(DecodeContext& ctx, int n);
inline void ReadRecordTail(DecodeContext& ctx, int n) {
  // The usual record: at a whole position, its bytes all in the reader's block at hand.
  const double position = ctx.position;
  if (position >= 1 && position + n - 1 <= static_cast<double>(kLastWholePosition) && n > 0 &&
      n <= DecodeContext::kRecordBytes) {
    const auto first = static_cast<std::int64_t>(position);
    if (static_cast<double>(first) == position &&
        ctx.scenery.ReadRun(first, n, &ctx.record_bytes[1])) {
      return;
    }
  }
  ReadRecordTailSlow(ctx, n);
}

}  // namespace terravex
