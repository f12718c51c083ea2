// Back from the JSON Lines of a decode to the bytes it read: every byte the decode consumed is in
// exactly one object's "bytes", so writing each object's bytes at its "pos" gives the file back.
#pragma once

#include <string>

#include "platform/random_access_file.h"
#include "text/byte_sink.h"

namespace terravex {

// Writes to `out` the bytes that the JSON Lines in `records` hold, each object's at its position:
// the JSON of a whole file gives the file back byte for byte, the file object's length cutting
// the bytes read as 0 past its end; the JSON of a range gives that range at its positions, with
// zeros before it. Objects without bytes (the run's outcome) are passed over. Throws RunFailure
// "<records_name>:<line>: <fault>" for a line that is no JSON object, a missing file object, odd
// or bad hexadecimal, a position that is not whole or lies past the file's end, bytes past the
// end that are not 00, and an object whose bytes run into the next object's position.
// Returns the number of bytes written.
std::int64_t RebuildFromRecords(RandomAccessFile& records, const std::string& records_name,
                                ByteSink& out);

}  // namespace terravex
