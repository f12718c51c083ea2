#include "records/decoders/range_area.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/geometry_sink.h"
#include "records/values.h"

namespace terravex::range_area {
namespace {

constexpr std::uint8_t kRangeSubType = 0x02;

constexpr RowIndex<RangeRecord> kRowByCode = IndexRowsByCode(kRangeRecords);

// The signed word of bytes k (low) and k + 1 (high), held in single precision.
Number SignedWord(const RecordContext& ctx, int k) {
  return Number::single(
      static_cast<float>(HexTextValue(ctx.byte(k + 1), ctx.byte(k), HexForm::Short)));
}

// An east or north range on the map: the band between its limits on its own axis.
Mark RangeBand(MarkKind band, double from, double to) {
  if (band == MarkKind::EastRange) return {.kind = band, .at = {.east = from}, .to = {.east = to}};
  return {.kind = band, .at = {.north = from}, .to = {.north = to}};
}

void WriteDescription(RecordContext& ctx, RecordLine& line, const RangeRecord& row) {
  std::int32_t from = WordFromBytes(ctx.byte(3), ctx.byte(4));
  std::int32_t to = WordFromBytes(ctx.byte(5), ctx.byte(6));
  switch (row.content) {
    case Content::FromTo:
      line.WriteTemplate(*row.description, {Number::whole(from), Number::whole(to)});
      break;
    case Content::FromToDelta: {
      float delta = static_cast<float>(std::abs(from - to));
      float miles = delta * kMilesPerUnit;
      if (row.band) ReportMark(ctx, RangeBand(*row.band, from, to));
      line.WriteTemplate(*row.description, {Number::whole(from), Number::whole(to),
                                            Number::single(delta), Number::single(miles)});
      break;
    }
    case Content::SignedTriple:
      line.WriteText(row.label);
      line.WriteTemplate(*row.description,
                         {SignedWord(ctx, 2), SignedWord(ctx, 4), SignedWord(ctx, 6)});
      break;
    case Content::Label:
      line.WriteText(row.label);
      break;
  }
}

}  // namespace

void Decode(RecordContext& ctx, RecordLine& line) {
  const RangeRecord& row = *kRowByCode[ctx.byte(1)];
  if (row.checks_sub_type && ctx.byte(2) != kRangeSubType) {
    // Another sub-type is passed over silently and counts as not listed.
    line.PassOver();
    return;
  }
  WriteInLayout(line, row.layout, [&] { WriteDescription(ctx, line, row); });
}

}  // namespace terravex::range_area
