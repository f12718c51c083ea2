// The record walk: the one loop that decodes a scenery file record by record, shared by the
// decode run, the tests, the benchmarks and the fuzzer.
#pragma once

#include <cstdint>

#include "records/decode_context.h"
#include "records/record_line.h"

namespace terravex {

// Sees every turn of a walk from outside.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  // Before the record at ctx.position is decoded.
  virtual void BeforeRecord(const DecodeContext& ctx) = 0;
  // After it: the record was decoded from `from`, and the walk goes on from ctx.position.
  virtual void AfterRecord(const DecodeContext& ctx, double from, RecordOutcome outcome) = 0;
};

// Decodes the record at ctx.position: reads its bytes by its type's length rule, lets its decoder
// write its part of the listing and advances the position past it (by one byte at least, so that
// every walk ends).
RecordOutcome DispatchRecord(DecodeContext& ctx);

// Writes the prefix of the line at ctx.position, then decodes one record per turn until the
// position passes ctx.stop_position or the end of the file as the reader knows it (a file that
// grows during the walk is read on; one that shrinks ends where it now ends). Returns the number
// of records decoded.
std::int64_t WalkRecords(DecodeContext& ctx, WalkObserver* observer = nullptr);

}  // namespace terravex
