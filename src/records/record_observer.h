// What the walk tells those who watch it: each record's start, and its end with its outcome.
#pragma once

#include "records/decode_context.h"

namespace terravex {

// What a record turned out to be.
struct RecordOutcome {
  int length = 0;      // the bytes it spans; a record of length 0 still moves the walk on by one
  bool listed = true;  // false: passed over (or an unknown byte), its line left open
};

// Sees each record of a walk from outside: the progress line and bar, the counting of records,
// the checks of every turn, the map.
class RecordObserver {
 public:
  virtual ~RecordObserver() = default;
  // Before the record at ctx.position is decoded.
  virtual void RecordStarts(const DecodeContext&) {}
  // After it: the record was decoded from `from`, and the walk goes on from ctx.position.
  virtual void RecordEnds(const DecodeContext&, double /*from*/, RecordOutcome) {}
};

}  // namespace terravex
