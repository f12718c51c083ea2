// The record loop spread over threads. The calling thread skims the records in order: it runs
// every decoder for its framing and state but formats nothing, and cuts the run into segments
// of consecutive records, each with the exact state at its first record. Worker threads write
// the listing and console lines of whole segments, each from its segment's state, and a writer
// thread sends the segments to the listing and the console in order. The output is byte for
// byte that of the loop on one thread, because every segment is decoded from the state that
// loop would have at its first record.
#pragma once

#include <cstdint>
#include <functional>

#include "run/decode_context.h"
#include "run/scenery_reader.h"
#include "run/text_channel.h"

namespace terravex {

struct ParallelSettings {
  // Threads that write segments; 0 keeps the whole loop on the calling thread.
  int workers = 0;
  // Scenery bytes per segment: a segment ends with the first record that reaches this far.
  std::int64_t segment_bytes = 8 * 1024;
};

// The settings for a machine with this many usable cores: workers on the cores left beside the
// skim and the writer (at least one from two cores on), none on a single core.
ParallelSettings MachineParallelSettings(int cores);

// True when the loop should end after the record just decoded: past the stop position, or past
// the end of the file (its length asked again there, since the file may have grown).
bool RecordLoopEnds(DecodeContext& ctx, std::int64_t& known_length);

// Sees every turn of the record loop from outside: the position the record was decoded from
// and the position the loop goes on from.
using TurnObserver = std::function<void(double from, double to)>;

// Runs the record loop from ctx's state to its end, as the one-thread loop does: a progress
// line on ctx.console before every record, then the record. Throws the failure that ends it.
// Returns false, having done nothing, when no thread could be started.
bool RunRecordsInParallel(DecodeContext& ctx, RandomAccessFile& scenery, std::int64_t known_length,
                          const TurnObserver& observe_turn, const ParallelSettings& settings);

}  // namespace terravex
