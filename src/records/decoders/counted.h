// Records whose length comes from a count byte or a terminator, fixed-length records that list
// their own bytes, and the frame marker that draws a box of "@" around its position.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/line_layouts.h"
#include "records/decoders/row_index.h"
#include "records/record_line.h"

namespace terravex::counted {

enum class LengthRule : std::uint8_t {
  Fixed,       // the row's length
  CountByte,   // byte 2 holds the whole record's length
  Terminator,  // every byte up to the next byte 0x19
};

// The frame of "@" that record 79 draws after its line (counted.cpp).
void WriteFrame(DecodeContext& ctx, RecordLine& line);

struct CountedRecord {
  std::uint8_t code;
  LengthRule rule;
  int length;  // Fixed only
  int shown;   // bytes listed by the text-first and bytes-first layouts
  LineLayout layout;
  std::string_view label;
  void (*after_line)(DecodeContext&, RecordLine&) = nullptr;
};

inline constexpr CountedRecord kCountedRecords[] = {
    {0x06, LengthRule::Fixed, 4, 4, LineLayout::BytesFirst, " ?06?"},
    {0x0C, LengthRule::Fixed, 6, 6, LineLayout::TextFirst, "  ?0C?"},
    {0x0E, LengthRule::CountByte, 0, 0, LineLayout::Standard, "  ?0E? Variable length line"},
    {0x14, LengthRule::Fixed, 10, 10, LineLayout::BytesFirst, " ?14?"},
    {0x35, LengthRule::Fixed, 2, 2, LineLayout::TextFirst, "  ?35?"},
    {0x47, LengthRule::Fixed, 8, 8, LineLayout::TextFirst, "  ?47?"},
    {0x49, LengthRule::Fixed, 32, 20, LineLayout::TextFirst, "  ?49?"},
    {0x4B, LengthRule::Fixed, 4, 4, LineLayout::TextFirst, "  ?4B?"},
    {0x53, LengthRule::Terminator, 0, 0, LineLayout::Standard, "  ?53? Variable length line"},
    {0x5B, LengthRule::Fixed, 6, 6, LineLayout::TextFirst, "  ?5B?"},
    {0x64, LengthRule::Fixed, 4, 4, LineLayout::TextFirst, "  ?64?"},
    {0x79, LengthRule::Fixed, 1, 1, LineLayout::Standard, " ?79?   P = ", WriteFrame},
    {0x8E, LengthRule::CountByte, 0, 0, LineLayout::Standard, "  ?8E? Variable length line"},
};

void Decode(DecodeContext& ctx, RecordLine& line);

inline constexpr auto kEntries = EntriesForRows(kCountedRecords, Decode);

}  // namespace terravex::counted
