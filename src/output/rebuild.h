// Back from the JSON Lines of a decode to the bytes it read: every byte the decode consumed is in
// exactly one object's "bytes", so writing each object's bytes at its "pos" gives the file back.
// A rebuild is whole or refused: the objects must cover the file each byte once, and the words
// of each record ("text", "fields") must say what its bytes say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/random_access_file.h"
#include "text/byte_sink.h"

namespace terravex {

// The file a JSON of a range or of an interrupted decode is written over (--base).
struct RebuildBase {
  RandomAccessFile& file;
  const std::string& name;
};

struct RebuildOutcome {
  std::int64_t bytes = 0;         // written
  std::int64_t changed = 0;       // the records whose bytes are not those the JSON was made from
  std::int64_t header_items = 0;  // and the SC1 header items
  std::int64_t first = 0;         // the positions the objects cover
  std::int64_t last = 0;
  bool whole = true;  // the JSON covers the whole file
  // Without a base: the bytes the objects hold are not the file the JSON was made from, whose
  // SHA-256 the file object holds. The records whose words are not their bytes' are then those
  // whose bytes were edited (at `bytes_edited`), proven when their words give that file back;
  // when they do not, `edits_proven` is false and those records are counted all the same.
  bool digest_differs = false;
  std::vector<std::int64_t> bytes_edited;
  bool edits_proven = true;
  // "line N: field" of each stored field written by its encoding, its "fields" edited.
  std::vector<std::string> fields_edited;
};

// Writes to `out` the file that the JSON Lines `records` hold: the whole file, or with `base` a
// copy of it with the objects' bytes in their places. Nothing is written before every check has
// passed. Throws RunFailure "<records_name>:<line>: <fault>" for the faults doc/terravex.1 names
// (BACK TO THE BYTES).
RebuildOutcome RebuildFromRecords(RandomAccessFile& records, const std::string& records_name,
                                  const RebuildBase* base, ByteSink& out);

}  // namespace terravex
