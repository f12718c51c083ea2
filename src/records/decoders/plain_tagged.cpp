#include "records/decoders/plain_tagged.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "records/record_type.h"

namespace terravex::plain_tagged {
namespace {

// One indent of a block; openings and closings of either type count alike.
constexpr std::int64_t kBlockIndent = 3;

}  // namespace

void Decode(RecordContext& ctx, RecordWriter& line) {
  const PlainRecord& row = ctx.type.details<PlainRecord>();
  if (ctx.type.effect == StreamEffect::ClosesBlock) {
    ctx.description_column =
        std::max(ctx.description_column - kBlockIndent, RecordContext::kDefaultDescriptionColumn);
  }
  line.BytesAndSeparator();
  // For a label on a line of its own, the bytes and "| " already reach past the description
  // column, so this tab starts a new line and fills it up to that column.
  if (row.effect == Effect::LabelOwnLine) line.TabToDescription();
  line.WriteText(row.label);
  if (row.effect == Effect::EndsLine) line.EndLine();
  if (ctx.type.effect == StreamEffect::OpensBlock) ctx.description_column += kBlockIndent;
}

}  // namespace terravex::plain_tagged
