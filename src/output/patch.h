// Back from an edited text listing to the bytes. The listing does not show every byte (a record
// that fails its checks shows none, record 49 shows 20 of its 32, two SC1 header bytes are never
// listed), so the listing patches a copy of the file it was made from: each byte it shows is
// taken from its hexadecimal column, and every other byte stays as it is.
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

// Writes to `out` a copy of `original` (a scenery file of `kind`) in which every byte the listing
// shows is the one its hexadecimal column holds. The listing is checked against the listing of
// `original` made afresh from the start its header names: it may differ only in the two digits
// of a byte, in letter case or by its line ends (LF or CR LF), and may end wherever a run's
// listing ends. Throws RunFailure "<listing_name>:<line>: <fault>" for a missing header, a header
// of another length than `original`'s, a byte that is not two hexadecimal digits, a byte added
// after a record's bytes (it would run into the next record), a byte changed past the end of
// `original`, any other difference, and a listing cut inside a record.
PatchOutcome PatchFromListing(RandomAccessFile& original, SceneryKind kind,
                              RandomAccessFile& listing, const std::string& listing_name,
                              ByteSink& out);

}  // namespace terravex
