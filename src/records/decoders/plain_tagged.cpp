#include "records/decoders/plain_tagged.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "records/decoders/line_layouts.h"

namespace terravex::plain_tagged {
namespace {

// One indent of a block; openings and closings of either type count alike.
constexpr std::int64_t kBlockIndent = 3;

constexpr RowIndex<PlainRecord> kRowByCode = IndexRowsByCode(kPlainRecords);

}  // namespace

void Decode(DecodeContext& ctx) {
  const PlainRecord& row = *kRowByCode[ctx.byte(1)];
  ReadRecordTail(ctx, row.length);
  if (row.effect == Effect::ClosesBlock) {
    ctx.description_column =
        std::max(ctx.description_column - kBlockIndent, DecodeContext::kDefaultDescriptionColumn);
  }
  LineStart(ctx);
  if (row.effect == Effect::LabelOwnLine) {
    // The bytes and "| " already reach past the description column, so this tab starts a new
    // line and fills it up to that column.
    PrintRecordBytes(ctx);
    ctx.listing.TabTo(ctx.description_column);
    ctx.listing.WriteText(row.label);
  } else {
    WriteStandardLine(ctx, row.label);
  }
  if (row.effect == Effect::EndsLine) ctx.listing.EndLine();
  if (row.effect == Effect::OpensBlock) ctx.description_column += kBlockIndent;
}

}  // namespace terravex::plain_tagged
