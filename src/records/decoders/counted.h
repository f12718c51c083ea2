// Records whose length comes from a count byte or a terminator, fixed-length records that list
// their own bytes, and the frame marker that draws a box of "@" around its position.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/row_index.h"
#include "records/record_framing.h"

namespace terravex::counted {

enum class LengthRule : std::uint8_t {
  Fixed,       // the row's length
  CountByte,   // byte 2 holds the whole record's length
  Terminator,  // every byte up to the next byte 0x19
};

enum class Layout : std::uint8_t { Standard, TextFirst, BytesFirst, Frame };

struct CountedRecord {
  std::uint8_t code;
  LengthRule rule;
  int length;  // Fixed only
  int shown;   // bytes listed by the text-first and bytes-first layouts
  Layout layout;
  std::string_view label;
};

inline constexpr CountedRecord kCountedRecords[] = {
    {0x06, LengthRule::Fixed, 4, 4, Layout::BytesFirst, " ?06?"},
    {0x0C, LengthRule::Fixed, 6, 6, Layout::TextFirst, "  ?0C?"},
    {0x0E, LengthRule::CountByte, 0, 0, Layout::Standard, "  ?0E? Variable length line"},
    {0x14, LengthRule::Fixed, 10, 10, Layout::BytesFirst, " ?14?"},
    {0x35, LengthRule::Fixed, 2, 2, Layout::TextFirst, "  ?35?"},
    {0x47, LengthRule::Fixed, 8, 8, Layout::TextFirst, "  ?47?"},
    {0x49, LengthRule::Fixed, 32, 20, Layout::TextFirst, "  ?49?"},
    {0x4B, LengthRule::Fixed, 4, 4, Layout::TextFirst, "  ?4B?"},
    {0x53, LengthRule::Terminator, 0, 0, Layout::Standard, "  ?53? Variable length line"},
    {0x5B, LengthRule::Fixed, 6, 6, Layout::TextFirst, "  ?5B?"},
    {0x64, LengthRule::Fixed, 4, 4, Layout::TextFirst, "  ?64?"},
    {0x79, LengthRule::Fixed, 1, 1, Layout::Frame, " ?79?   P = "},
    {0x8E, LengthRule::CountByte, 0, 0, Layout::Standard, "  ?8E? Variable length line"},
};

void Decode(DecodeContext& ctx);

inline constexpr auto kEntries = EntriesForRows(kCountedRecords, Decode);

}  // namespace terravex::counted
