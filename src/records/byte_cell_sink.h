// Where a listed record byte stands in the listing: told of each byte the listing shows, right
// after its two hexadecimal digits and blank are written. Going back from an edited listing to
// the bytes needs it; a decode without such a reader keeps the plain path.
#pragma once

namespace terravex {

class ByteCellSink {
 public:
  virtual ~ByteCellSink() = default;
  // The byte at `position` (as the record reads it) has just been written as "XX ".
  virtual void Cell(double position) = 0;
};

}  // namespace terravex
