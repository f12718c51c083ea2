// The 73-byte header of an SC1 file: a file-size word, an index table of twelve words, a block
// of 14 bytes and a description of 31 characters, each listed in the shape of a record line.
#include "records/sc1_header.h"

#include <cstdint>
#include <string_view>

#include "text/number_text.h"
#include "records/record_framing.h"
#include "records/values.h"

namespace terravex {
namespace {

constexpr int kWordLength = 2;
constexpr int kSkippedLength = 2;  // bytes 27 and 28, never read
constexpr int kBlockLength = 14;
constexpr int kDescriptionLength = 31;

// Labels of the index entries 3 to 12, which are also listed with their own position.
constexpr std::string_view kPlacedEntryLabels[] = {
    ":3           ", ":4  Navaids  ", ":5  Polygons ", ":6  Rivers   ", ":7  Roads    ",
    ":8  Lines    ", ":9  Runways  ", ":10 Mountains", ":11 Gates    ", ":12 Buildings",
};

// Reads an item of n bytes at the position and opens its line: the prefix, the bytes and "| ".
void WriteItem(DecodeContext& ctx, int n) {
  ReadRecordTail(ctx, n);
  WritePositionPrefix(ctx.listing, ctx.position);
  PrintRecordBytes(ctx);
}

// The word of the item just read, low byte first, unsigned.
Number ItemWord(const DecodeContext& ctx) {
  return Number::int32(
      static_cast<std::int64_t>(HexTextValue(ctx.byte(2), ctx.byte(1), HexForm::Long)));
}

// A word item: its label and its word, on a line of its own.
void WriteWordItem(DecodeContext& ctx, std::string_view label) {
  WriteItem(ctx, kWordLength);
  ctx.listing.WriteText(label);
  ctx.listing.WriteNumber(ItemWord(ctx));
}

}  // namespace

void DecodeSc1Header(DecodeContext& ctx) {
  TextChannel& out = ctx.listing;

  WriteWordItem(ctx, " File Size = ");
  out.EndLine();
  ctx.console.EndLine();
  ctx.position += ctx.record_length;

  WriteWordItem(ctx, ":1 Index Tabl");
  out.EndLine();
  ctx.position += ctx.record_length;

  WriteWordItem(ctx, ":2 ??????????");
  out.EndLine();
  out.EndLine();
  ctx.position += ctx.record_length;

  for (std::string_view label : kPlacedEntryLabels) {
    WriteWordItem(ctx, label);
    out.NextZone();
    out.WriteNumber(PositionNumber(ctx.position));
    out.NextZone();
    out.WriteText("$");
    out.WriteText(PositionHex(ctx.position).text());
    out.EndLine();
    ctx.position += ctx.record_length;
  }
  out.EndLine();
  ctx.position += kSkippedLength;

  WriteItem(ctx, kBlockLength);
  out.EndLine();
  ctx.position += ctx.record_length;

  // The 31 bytes carry the line past the description column, so "| " and the text stand on the
  // next line; the characters follow one by one, control bytes included, each with a blank.
  WriteItem(ctx, kDescriptionLength);
  out.WriteText("Description - ");
  for (int k = 0; k < kDescriptionLength; ++k) {
    ReadRecordTail(ctx, 1);
    out.WriteText(std::string_view(reinterpret_cast<const char*>(&ctx.record_bytes[1]), 1));
    out.WriteText(" ");
    ctx.position += ctx.record_length;
  }
  // The description line stays open; the run's next line end closes it.
  ctx.console.EndLine();
}

}  // namespace terravex
