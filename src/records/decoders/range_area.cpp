// Range and area records: a range of two coordinate words (From and To), the east and north
// ranges with their distance in miles, and the records of three signed values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/decoders/families.h"
#include "records/decoders/line_layouts.h"
#include "records/decoders/row_index.h"
#include "records/values.h"

namespace terravex {
namespace {

enum class Layout : std::uint8_t { Standard, TextFirst, BytesFirst };

enum class Content : std::uint8_t {
  FromTo,        // the two words of bytes 3-4 and 5-6
  FromToDelta,   // the same, then their distance in units and in miles
  SignedTriple,  // the label, then three signed words from bytes 2-3, 4-5 and 6-7
  Label,         // the label alone
};

struct RangeRecord {
  std::uint8_t code;
  int length;
  bool checks_sub_type;  // only a record whose byte 2 is the range sub-type is listed
  Layout layout;
  Content content;
  std::string_view label;
  const PrintTemplate* description;
};

constexpr int kRangeLength = 6;
constexpr int kTripleLength = 7;
constexpr std::uint8_t kRangeSubType = 0x02;
// Coordinate units to miles, as the scenery's own single-precision constant.
constexpr float kMilesPerUnit = 0.13f;

const PrintTemplate kRange("Range = ##### to ##### ");
const PrintTemplate kTriple(" ###### ###### ###### ");
const PrintTemplate kRange91("  ?91?  = #####   to #####  ");
const PrintTemplate kRange96(" ?96?  = #####   to #####  ");
const PrintTemplate kRange99("  ?99?  = #####   to #####  ");
const PrintTemplate kRange9C(" ?9C?  = #####   to #####  ");
const PrintTemplate kRange9E(" ?9E?  = #####   to #####  ");
const PrintTemplate kRangeA0(" ?A0?  = #####   to #####  ");
const PrintTemplate kEastRange("Range = ##### E to ##### E  Delta = ##### ###.#");
const PrintTemplate kNorthRange("Range = ##### N to ##### N  Delta = ##### ###.#");

constexpr RangeRecord kRangeRecords[] = {
    {0x00, kRangeLength, false, Layout::Standard, Content::FromTo, "", &kRange},
    {0x01, kTripleLength, false, Layout::Standard, Content::SignedTriple, " ?01?", &kTriple},
    {0x02, kTripleLength, false, Layout::Standard, Content::SignedTriple, " ?02?", &kTriple},
    {0x91, kRangeLength, true, Layout::TextFirst, Content::FromTo, "", &kRange91},
    {0x92, kRangeLength, true, Layout::Standard, Content::FromToDelta, "", &kEastRange},
    {0x95, kRangeLength, true, Layout::BytesFirst, Content::Label, "  ?95?", nullptr},
    {0x96, kRangeLength, true, Layout::Standard, Content::FromTo, "", &kRange96},
    {0x99, kRangeLength, true, Layout::TextFirst, Content::FromTo, "", &kRange99},
    {0x9A, kRangeLength, true, Layout::Standard, Content::FromToDelta, "", &kNorthRange},
    {0x9C, kRangeLength, true, Layout::Standard, Content::FromTo, "", &kRange9C},
    {0x9E, kRangeLength, true, Layout::Standard, Content::FromTo, "", &kRange9E},
    {0xA0, kRangeLength, true, Layout::Standard, Content::FromTo, "", &kRangeA0},
};

constexpr RowIndex<RangeRecord> kRowByCode = IndexRowsByCode(kRangeRecords);

// The signed word of bytes k (low) and k + 1 (high), held in single precision.
Number SignedWord(const DecodeContext& ctx, int k) {
  return Number::single(
      static_cast<float>(HexTextValue(ctx.byte(k + 1), ctx.byte(k), HexForm::Short)));
}

void WriteDescription(DecodeContext& ctx, const RangeRecord& row) {
  TextChannel& out = ctx.listing;
  std::int32_t from = WordFromBytes(ctx.byte(3), ctx.byte(4));
  std::int32_t to = WordFromBytes(ctx.byte(5), ctx.byte(6));
  switch (row.content) {
    case Content::FromTo:
      out.WriteTemplate(*row.description, {Number::int32(from), Number::int32(to)});
      break;
    case Content::FromToDelta: {
      float delta = static_cast<float>(std::abs(from - to));
      float miles = delta * kMilesPerUnit;
      out.WriteTemplate(*row.description, {Number::int32(from), Number::int32(to),
                                           Number::single(delta), Number::single(miles)});
      break;
    }
    case Content::SignedTriple:
      out.WriteText(row.label);
      out.WriteTemplate(*row.description,
                        {SignedWord(ctx, 2), SignedWord(ctx, 4), SignedWord(ctx, 6)});
      break;
    case Content::Label:
      out.WriteText(row.label);
      break;
  }
}

void DecodeRangeArea(DecodeContext& ctx) {
  const RangeRecord& row = *kRowByCode[ctx.byte(1)];
  ReadRecordTail(ctx, row.length);
  if (row.checks_sub_type && ctx.byte(2) != kRangeSubType) {
    // Another sub-type is passed over silently and counts as not recognised.
    ctx.record_recognised = false;
    return;
  }
  LineStart(ctx);
  switch (row.layout) {
    case Layout::Standard:
      PrintRecordBytes(ctx);
      WriteDescription(ctx, row);
      break;
    case Layout::TextFirst:
      WriteDescription(ctx, row);
      FinishTextFirstLine(ctx, ctx.record_length);
      break;
    case Layout::BytesFirst:
      WriteBytesFirstLine(ctx, ctx.record_length, row.label);
      break;
  }
}

constexpr auto kEntries = EntriesForRows(kRangeRecords, DecodeRangeArea);

}  // namespace

std::span<const DecoderEntry> RangeAreaDecoders() {
  return kEntries;
}

}  // namespace terravex
