// Range and area records: a range of two coordinate words (From and To), the east and north
// ranges with their distance in miles, and the records of three signed values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "records/decoders/line_layouts.h"
#include "records/geometry_sink.h"
#include "records/record_writer.h"
#include "text/print_template.h"

namespace terravex::range_area {

enum class Content : std::uint8_t {
  FromTo,        // the two words of bytes 3-4 and 5-6
  FromToDelta,   // the same, then their distance in units and in miles
  SignedTriple,  // the label, then three signed words from bytes 2-3, 4-5 and 6-7
  Label,         // the label alone
};

struct RangeRecord {
  bool checks_sub_type;  // only a record whose byte 2 is the range sub-type is listed
  LineLayout layout;
  Content content;
  std::string_view label;
  const PrintTemplate* description;
  std::optional<MarkKind> band{};  // the band of an east or north range on the map
};

inline const PrintTemplate kRange("Range = ##### to ##### ", {"from", "to"});
inline const PrintTemplate kTriple(" ###### ###### ###### ", {"word_2", "word_4", "word_6"});
inline const PrintTemplate kRange91("  ?91?  = #####   to #####  ", {"from", "to"});
inline const PrintTemplate kRange96(" ?96?  = #####   to #####  ", {"from", "to"});
inline const PrintTemplate kRange99("  ?99?  = #####   to #####  ", {"from", "to"});
inline const PrintTemplate kRange9C(" ?9C?  = #####   to #####  ", {"from", "to"});
inline const PrintTemplate kRange9E(" ?9E?  = #####   to #####  ", {"from", "to"});
inline const PrintTemplate kRangeA0(" ?A0?  = #####   to #####  ", {"from", "to"});
inline const PrintTemplate kEastRange("Range = ##### E to ##### E  Delta = ##### ###.#",
                                      {"from", "to", "delta", "miles"});
inline const PrintTemplate kNorthRange("Range = ##### N to ##### N  Delta = ##### ###.#",
                                       {"from", "to", "delta", "miles"});

void Decode(RecordContext& ctx, RecordWriter& line);

}  // namespace terravex::range_area
