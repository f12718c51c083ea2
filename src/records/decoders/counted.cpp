// Records whose length comes from a count byte or a terminator, fixed-length records that list
// their own bytes, and the frame marker that draws a box of "@" around its position.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "records/decoders/families.h"
#include "records/decoders/line_layouts.h"
#include "records/decoders/row_index.h"
#include "text/number_text.h"

namespace terravex {
namespace {

enum class LengthRule : std::uint8_t {
  Fixed,       // the row's length
  CountByte,   // byte 2 holds the whole record's length
  Terminator,  // every byte up to the next byte 0x19
};

enum class Layout : std::uint8_t { Standard, TextFirst, BytesFirst, Frame };

struct CountedRecord {
  std::uint8_t code;
  LengthRule rule;
  int length;  // Fixed only
  int shown;   // bytes listed by the text-first and bytes-first layouts
  Layout layout;
  std::string_view label;
};

constexpr int kCountByte = 2;
// The terminator scan clears this many record bytes first and looks at most this far.
constexpr int kTerminatorClear = 300;
constexpr int kTerminatorReach = 60;
constexpr std::uint8_t kTerminator = 0x19;

constexpr std::string_view kFrameEdge =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@";
constexpr std::string_view kFrameSides =
    "@                                                                         @";

constexpr CountedRecord kCountedRecords[] = {
    {0x06, LengthRule::Fixed, 4, 4, Layout::BytesFirst, " ?06?"},
    {0x0C, LengthRule::Fixed, 6, 6, Layout::TextFirst, "  ?0C?"},
    {0x0E, LengthRule::CountByte, 0, 0, Layout::Standard, "  ?0E? Variable length line"},
    {0x14, LengthRule::Fixed, 10, 10, Layout::BytesFirst, " ?14?"},
    {0x35, LengthRule::Fixed, 2, 2, Layout::TextFirst, "  ?35?"},
    {0x47, LengthRule::Fixed, 8, 8, Layout::TextFirst, "  ?47?"},
    {0x49, LengthRule::Fixed, 32, 20, Layout::TextFirst, "  ?49?"},
    {0x4B, LengthRule::Fixed, 4, 4, Layout::TextFirst, "  ?4B?"},
    {0x53, LengthRule::Terminator, 0, 0, Layout::Standard, "  ?53? Variable length line"},
    {0x5B, LengthRule::Fixed, 6, 6, Layout::TextFirst, "  ?5B?"},
    {0x64, LengthRule::Fixed, 4, 4, Layout::TextFirst, "  ?64?"},
    {0x79, LengthRule::Fixed, 1, 1, Layout::Frame, " ?79?   P = "},
    {0x8E, LengthRule::CountByte, 0, 0, Layout::Standard, "  ?8E? Variable length line"},
};

constexpr RowIndex<CountedRecord> kRowByCode = IndexRowsByCode(kCountedRecords);

// Scans from the record's type byte for the first byte 0x19 among the first 60 and returns the
// number of bytes before it, or 0 when there is none. The scanned bytes stay in the record
// bytes; a byte beyond the end of the file reads as 0.
int ScanForTerminator(DecodeContext& ctx) {
  std::fill(ctx.record_bytes.begin() + 1, ctx.record_bytes.begin() + 1 + kTerminatorClear, 0);
  for (int i = 1; i <= kTerminatorReach; ++i) {
    ctx.record_bytes[static_cast<std::size_t>(i)] =
        ctx.scenery.ReadByte(WholePosition(ctx.position + i - 1));
    if (ctx.byte(i) == kTerminator) return i - 1;
  }
  return 0;
}

int RecordLengthOf(DecodeContext& ctx, const CountedRecord& row) {
  switch (row.rule) {
    case LengthRule::Fixed:
      return row.length;
    case LengthRule::CountByte:
      ReadRecordTail(ctx, kCountByte);
      return ctx.byte(kCountByte);
    case LengthRule::Terminator:
      return ScanForTerminator(ctx);
  }
  return row.length;
}

// The byte line with the record's position, then three lines of a frame whose "| " stands at
// the description column; the last one stays open.
void WriteFrame(DecodeContext& ctx, std::string_view label) {
  TextChannel& out = ctx.listing;
  WriteStandardLine(ctx, label);
  out.WriteNumber(PositionNumber(ctx.position));
  out.NextZone();
  out.WriteText("$");
  out.WriteText(HexByte(ctx.position));
  for (std::string_view frame : {kFrameEdge, kFrameSides, kFrameEdge}) {
    out.EndLine();
    out.TabTo(ctx.description_column);
    out.WriteText("| ");
    out.WriteText(frame);
  }
}

void DecodeCounted(DecodeContext& ctx) {
  const CountedRecord& row = *kRowByCode[ctx.byte(1)];
  ReadRecordTail(ctx, RecordLengthOf(ctx, row));
  LineStart(ctx);
  switch (row.layout) {
    case Layout::Standard:
      WriteStandardLine(ctx, row.label);
      break;
    case Layout::TextFirst:
      WriteTextFirstLine(ctx, row.label, row.shown);
      break;
    case Layout::BytesFirst:
      WriteBytesFirstLine(ctx, row.shown, row.label);
      break;
    case Layout::Frame:
      WriteFrame(ctx, row.label);
      break;
  }
}

constexpr auto kEntries = EntriesForRows(kCountedRecords, DecodeCounted);

}  // namespace

std::span<const DecoderEntry> CountedDecoders() {
  return kEntries;
}

}  // namespace terravex
