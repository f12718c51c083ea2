// Back from an edited text listing to the bytes: as the listing does not show every byte, it
// patches a copy of the file it was made from (doc/terravex.1, BACK TO THE BYTES).
#pragma once

#include <cstdint>
#include <string>

#include "platform/random_access_file.h"
#include "records/decode_context.h"
#include "text/byte_sink.h"

namespace terravex {

struct PatchOutcome {
  std::int64_t bytes = 0;    // written
  std::int64_t changed = 0;  // of those, the ones the listing changed
};

// Writes to `out` a copy of `original` (of `kind`) with each byte the listing shows taken from
// its hex column, the listing checked against `original`'s own made afresh from its header's
// start. Throws RunFailure "<listing_name>:<line>: <fault>" for the faults doc/terravex.1 names.
PatchOutcome PatchFromListing(RandomAccessFile& original, const std::string& original_name,
                              SceneryKind kind, RandomAccessFile& listing,
                              const std::string& listing_name, ByteSink& out);

}  // namespace terravex
