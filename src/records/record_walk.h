// The record walk: the one loop that decodes a scenery file record by record, shared by the
// decode run, the tests, the benchmarks and the fuzzer.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "records/decode_context.h"
#include "records/record_observer.h"
#include "records/record_writer.h"

namespace terravex {

// Decodes the record at ctx.position: reads its bytes by its type's length rule, runs its decoder
// and moves past it, by one byte at least so that every walk ends.
RecordOutcome DispatchRecord(DecodeContext& ctx);

// Writes the first line's prefix, then decodes a record a turn until the position passes
// ctx.stop_position or the file's end as the reader now knows it. The map, then each non-null
// observer, sees every record; a caught stop signal ends the walk before one (StopIfAsked).
// Returns the records decoded, also counted in ctx.records_walked so it stands after a failure.
std::int64_t WalkRecords(DecodeContext& ctx, std::initializer_list<RecordObserver*> observers = {});

}  // namespace terravex
