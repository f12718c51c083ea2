/*
 * Lists range and area records as their table rows prescribe. Decode fetches the row and applies
 * its sub-type check, then the row's layout decides whether the bytes or the description come
 * first. The description is written by a callback that also reports the map band of an east or
 * north range.
 */
#include "records/decoders/range_area.h"

#include <cstdint>
#include <string_view>

#include "records/declared_fields.h"
#include "records/geometry_sink.h"
#include "records/record_type.h"

namespace terravex::range_area {
namespace {

constexpr std::uint8_t kRangeSubType = 0x02;

// An east or north range on the map: the band between its limits on its own axis.
Mark RangeBand(MarkKind band, double from, double to) {
  // Only the coordinate of the band's own axis is set; the other keeps its default.
  if (band == MarkKind::EastRange) return {.kind = band, .at = {.east = from}, .to = {.east = to}};
  return {.kind = band, .at = {.north = from}, .to = {.north = to}};
}

void WriteDescription(RecordContext& ctx, RecordWriter& line, const RangeRecord& row) {
  Number from = ctx.Read(declared::kRangeFrom);
  Number to = ctx.Read(declared::kRangeTo);
  // The first three contents dereference the row's template, so their rows must supply one with
  // matching fields; a Label row needs none.
  switch (row.content) {
    case Content::FromTo:
      line.WriteTemplate(*row.description, {from, to});
      break;
    case Content::FromToDelta:
      // Rows without a band write the same text but report no mark.
      if (row.band) ReportMark(ctx, RangeBand(*row.band, from.value, to.value));
      line.WriteTemplate(*row.description, {from, to, ctx.Read(declared::kRangeDelta),
                                            ctx.Read(declared::kRangeMiles)});
      break;
    case Content::SignedTriple: {
      const auto& words = declared::kSignedTriple;
      line.WriteText(row.label);
      line.WriteTemplate(*row.description,
                         {ctx.Read(words[0]), ctx.Read(words[1]), ctx.Read(words[2])});
      break;
    }
    case Content::Label:
      line.WriteText(row.label);
      break;
  }
}

}  // namespace

void Decode(RecordContext& ctx, RecordWriter& line) {
  const RangeRecord& row = ctx.type.details<RangeRecord>();
  if (row.checks_sub_type && ctx.byte(2) != kRangeSubType) {
    // Another sub-type is passed over silently and counts as not listed.
    line.PassOver();
    return;
  }
  // The callback runs inside this call, so capturing by reference is sound.
  WriteInLayout(line, row.layout, [&] { WriteDescription(ctx, line, row); });
}

}  // namespace terravex::range_area
