// Where a listed record byte stands in the listing, told right after its "XX " is written: going
// back from an edited listing to the bytes needs it; without a reader the plain path is kept.
#pragma once

namespace terravex {

class ByteCellSink {
 public:
  virtual ~ByteCellSink() = default;
  // The byte at `position` (as the record reads it) has just been written as "XX ".
  virtual void Cell(double position) = 0;
};

}  // namespace terravex
