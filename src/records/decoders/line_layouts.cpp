/*
 * Writes a record's line in one of three orders of bytes and label. The text-first form is split,
 * so a caller can write its own description and then have FinishTextFirstLine add the bytes.
 */
#include "records/decoders/line_layouts.h"

#include "records/record_framing.h"

namespace terravex {

void WriteStandardLine(DecodeContext& ctx, std::string_view label) {
  PrintRecordBytes(ctx);
  ctx.listing.WriteText(label);
}

void WriteTextFirstLine(DecodeContext& ctx, std::string_view label, int shown) {
  ctx.listing.WriteText(label);
  FinishTextFirstLine(ctx, shown);
}

void FinishTextFirstLine(DecodeContext& ctx, int shown) {
  ctx.listing.TabTo(ctx.description_column);
  WriteRecordBytes(ctx, 1, shown);
}

void WriteBytesFirstLine(DecodeContext& ctx, int shown, std::string_view label) {
  WriteRecordBytes(ctx, 1, shown);
  ctx.listing.TabTo(ctx.description_column);
  ctx.listing.WriteText(label);
}

}  // namespace terravex
