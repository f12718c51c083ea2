#include "records/decoders/plain_tagged.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace terravex::plain_tagged {
namespace {

// One indent of a block; openings and closings of either type count alike.
constexpr std::int64_t kBlockIndent = 3;

constexpr RowIndex<PlainRecord> kRowByCode = IndexRowsByCode(kPlainRecords);

}  // namespace

void Decode(RecordContext& ctx, RecordWriter& line) {
  const PlainRecord& row = *kRowByCode[ctx.byte(1)];
  if (row.effect == Effect::ClosesBlock) {
    ctx.description_column =
        std::max(ctx.description_column - kBlockIndent, RecordContext::kDefaultDescriptionColumn);
  }
  line.BytesAndSeparator();
  // For a label on a line of its own, the bytes and "| " already reach past the description
  // column, so this tab starts a new line and fills it up to that column.
  if (row.effect == Effect::LabelOwnLine) line.TabToDescription();
  line.WriteText(row.label);
  if (row.effect == Effect::EndsLine) line.EndLine();
  if (row.effect == Effect::OpensBlock) ctx.description_column += kBlockIndent;
}

}  // namespace terravex::plain_tagged
