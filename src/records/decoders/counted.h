// Records whose length comes from a count byte or a terminator, fixed-length records that list
// their own bytes, and the frame marker that draws a box of "@" around its position.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/line_layouts.h"
#include "records/decoders/row_index.h"
#include "records/record_writer.h"

namespace terravex::counted {

// The frame of "@" that record 79 draws after its line (counted.cpp).
void WriteFrame(RecordContext& ctx, RecordWriter& line);

struct CountedRecord {
  std::uint8_t code;
  LineLayout layout;
  std::string_view label;
  void (*after_line)(RecordContext&, RecordWriter&) = nullptr;
};

inline constexpr CountedRecord kCountedRecords[] = {
    {0x06, LineLayout::BytesFirst, " ?06?"},
    {0x0C, LineLayout::TextFirst, "  ?0C?"},
    {0x0E, LineLayout::Standard, "  ?0E? Variable length line"},
    {0x14, LineLayout::BytesFirst, " ?14?"},
    {0x35, LineLayout::TextFirst, "  ?35?"},
    {0x47, LineLayout::TextFirst, "  ?47?"},
    {0x49, LineLayout::TextFirst, "  ?49?"},
    {0x4B, LineLayout::TextFirst, "  ?4B?"},
    {0x53, LineLayout::Standard, "  ?53? Variable length line"},
    {0x5B, LineLayout::TextFirst, "  ?5B?"},
    {0x64, LineLayout::TextFirst, "  ?64?"},
    {0x79, LineLayout::Standard, " ?79?   P = ", WriteFrame},
    {0x8E, LineLayout::Standard, "  ?8E? Variable length line"},
};

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::counted
