// Back from the JSON Lines of a decode to the bytes it read: every byte the decode consumed is in
// exactly one object's "bytes", so writing each object's bytes at its "pos" gives the file back.
#pragma once

#include <string>

#include "platform/random_access_file.h"
#include "text/byte_sink.h"

namespace terravex {

// Writes to `out` each JSON Lines object's bytes at its position and returns how many; a range
// gets zeros before it. Throws RunFailure "<records_name>:<line>: <fault>" for the faults
// doc/terravex.1 names (BACK TO THE BYTES).
std::int64_t RebuildFromRecords(RandomAccessFile& records, const std::string& records_name,
                                ByteSink& out);

}  // namespace terravex
