#include "records/decoders/counted.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/number_text.h"

namespace terravex::counted {
namespace {

constexpr int kCountByte = 2;
// The terminator scan clears this many record bytes first and looks at most this far.
constexpr int kTerminatorClear = 300;
constexpr int kTerminatorReach = 60;
constexpr std::uint8_t kTerminator = 0x19;

constexpr std::string_view kFrameEdge =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@";
constexpr std::string_view kFrameSides =
    "@                                                                         @";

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

}  // namespace

// After the byte line: the record's position, then three lines of a frame whose "| " stands at
// the description column; the last one stays open.
void WriteFrame(DecodeContext& ctx, RecordLine& line) {
  TextChannel& out = line.listing();
  out.WriteNumber(PositionNumber(ctx.position));
  out.NextZone();
  out.WriteText("$");
  out.WriteText(PositionHex(ctx.position, 2).text());
  for (std::string_view frame : {kFrameEdge, kFrameSides, kFrameEdge}) {
    out.EndLine();
    line.Separator();
    out.WriteText(frame);
  }
}

void Decode(DecodeContext& ctx, RecordLine& line) {
  const CountedRecord& row = *kRowByCode[ctx.byte(1)];
  line.Read(RecordLengthOf(ctx, row));
  WriteInLayout(line, row.layout, row.shown, [&] { line.listing().WriteText(row.label); });
  if (row.after_line) row.after_line(ctx, line);
}

}  // namespace terravex::counted
