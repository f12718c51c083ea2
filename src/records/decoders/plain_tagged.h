// Label-only records: the listing shows their bytes and a fixed label and does not decode their
// content. The block records also indent the description column of the records inside a block.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/decoders/row_index.h"
#include "records/record_writer.h"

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
  std::string_view label;
  Effect effect = Effect::None;
};

inline constexpr PlainRecord kPlainRecords[] = {
    {0x0F, " ?0F?"},
    {0x10, " ?10?"},
    {0x13, " ?13?"},
    {0x16, " ?16?"},
    {0x18, " ?18?"},
    {0x1B, "1B Block ", Effect::OpensBlock},
    {0x1C, " ?1C?", Effect::ClosesBlock},
    {0x1E, " Freq ", Effect::EndsLine},
    {0x1F, " ?1F?", Effect::LabelOwnLine},
    {0x26, " ?26?"},
    {0x27, " ?27?"},
    {0x28, "?28?"},
    {0x29, " ?29?", Effect::ClosesBlock},
    {0x2B, " ?2B?"},
    {0x2E, " ?2E?"},
    {0x2F, "2F Block ", Effect::OpensBlock},
    {0x32, " ?32?"},
    {0x33, " ?33?"},
    {0x3B, " ?3B?"},
    {0x3D, " ?3D?"},
    {0x42, " ?42?"},
    {0x43, " ?43?"},
    {0x50, " Runway "},
    {0x51, "  ?51?"},
    {0x5A, "  ?5A?"},
    {0x75, "  ?75?"},
    {0x82, " ?82?"},
    {0x84, " ?84?"},
    {0x86, " ?86?"},
    {0x8C, " ?8C?"},
    {0xAC, " ?AC?"},
    {0xC0, "  ?C0?"},
    {0xC4, "  ?C4?"},
    {0xD0, " Runway "},
    {0xD6, " ?D6?"},
    {0xF4, " ?F4?"},
};

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::plain_tagged
