// Label-only records: the listing shows their bytes and a fixed label and does not decode their
// content. The block records also indent the description column of the records inside a block.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/row_index.h"
#include "records/record_line.h"

namespace terravex::plain_tagged {

// What a record does besides its standard line.
enum class Effect : std::uint8_t {
  None,
  OpensBlock,    // the following lines stand one indent further right
  ClosesBlock,   // takes back one indent, its own line included
  EndsLine,      // an empty line follows the record
  LabelOwnLine,  // the label stands on the line below the bytes
};

struct PlainRecord {
  std::uint8_t code;
  int length;
  std::string_view label;
  Effect effect = Effect::None;
};

inline constexpr PlainRecord kPlainRecords[] = {
    {0x0F, 6, " ?0F?"},
    {0x10, 5, " ?10?"},
    {0x13, 13, " ?13?"},
    {0x16, 9, " ?16?"},
    {0x18, 3, " ?18?"},
    {0x1B, 1, "1B Block ", Effect::OpensBlock},
    {0x1C, 1, " ?1C?", Effect::ClosesBlock},
    {0x1E, 6, " Freq ", Effect::EndsLine},
    {0x1F, 3, " ?1F?", Effect::LabelOwnLine},
    {0x26, 11, " ?26?"},
    {0x27, 8, " ?27?"},
    {0x28, 8, "?28?"},
    {0x29, 1, " ?29?", Effect::ClosesBlock},
    {0x2B, 14, " ?2B?"},
    {0x2E, 3, " ?2E?"},
    {0x2F, 1, "2F Block ", Effect::OpensBlock},
    {0x32, 2, " ?32?"},
    {0x33, 2, " ?33?"},
    {0x3B, 5, " ?3B?"},
    {0x3D, 19, " ?3D?"},
    {0x42, 11, " ?42?"},
    {0x43, 29, " ?43?"},
    {0x50, 35, " Runway "},
    {0x51, 1, "  ?51?"},
    {0x5A, 10, "  ?5A?"},
    {0x75, 6, "  ?75?"},
    {0x82, 4, " ?82?"},
    {0x84, 4, " ?84?"},
    {0x86, 4, " ?86?"},
    {0x8C, 4, " ?8C?"},
    {0xAC, 4, " ?AC?"},
    {0xC0, 5, "  ?C0?"},
    {0xC4, 12, "  ?C4?"},
    {0xD0, 35, " Runway "},
    {0xD6, 12, " ?D6?"},
    {0xF4, 6, " ?F4?"},
};

void Decode(DecodeContext& ctx, RecordLine& line);

inline constexpr auto kEntries = EntriesForRows(kPlainRecords, Decode);

}  // namespace terravex::plain_tagged
