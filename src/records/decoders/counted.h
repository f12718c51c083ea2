// Records whose length comes from a count byte or a terminator, fixed-length records that list
// their own bytes, and the frame marker that draws a box of "@" around its position.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/line_layouts.h"
#include "records/record_writer.h"

namespace terravex::counted {

// The frame of "@" that record 79 draws after its line (counted.cpp).
void WriteFrame(RecordContext& ctx, RecordWriter& line);

struct CountedRecord {
  LineLayout layout;
  std::string_view label;
  void (*after_line)(RecordContext&, RecordWriter&) = nullptr;
};

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::counted
