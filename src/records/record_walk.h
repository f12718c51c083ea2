// The record walk: the one loop that decodes a scenery file record by record, shared by the
// decode run, the tests, the benchmarks and the fuzzer.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "records/decode_context.h"
#include "records/record_line.h"
#include "records/record_observer.h"

namespace terravex {

// Decodes the record at ctx.position: reads its bytes by its type's length rule, lets its decoder
// write its part of the listing and advances the position past it (by one byte at least, so that
// every walk ends).
RecordOutcome DispatchRecord(DecodeContext& ctx);

// Writes the prefix of the line at ctx.position, then decodes one record per turn until the
// position passes ctx.stop_position or the end of the file as the reader knows it (a file that
// grows during the walk is read on; one that shrinks ends where it now ends). The map (ctx.map)
// and each observer given (null ones aside) see every record, the map first. A stop signal the
// run catches ends the walk before a record (StopIfAsked). Returns the number of records decoded, which ctx.records_walked also
// counts, so that it stands when a failure ends the walk.
std::int64_t WalkRecords(DecodeContext& ctx, std::initializer_list<RecordObserver*> observers = {});

}  // namespace terravex
