// Label-only records: the listing shows their bytes and a fixed label and does not decode their
// content. The block records (their registry rows open or close a block) also indent the
// description column of the records inside a block.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/record_writer.h"

namespace terravex::plain_tagged {

// How a record's line differs from the standard one.
enum class Effect : std::uint8_t {
  None,
  EndsLine,      // an empty line follows the record
  LabelOwnLine,  // the label stands on the line below the bytes
};

struct PlainRecord {
  std::string_view label;
  Effect effect = Effect::None;
};

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::plain_tagged
