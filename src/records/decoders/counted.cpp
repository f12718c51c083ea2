#include "records/decoders/counted.h"

#include <cstdint>
#include <string_view>

#include "records/record_type.h"
#include "text/number_text.h"

namespace terravex::counted {
namespace {

constexpr std::string_view kFrameEdge =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@";
constexpr std::string_view kFrameSides =
    "@                                                                         @";

}  // namespace

// After the byte line: the record's position, then three lines of a frame whose "| " stands at
// the description column; the last one stays open.
void WriteFrame(RecordContext& ctx, RecordWriter& line) {
  line.WriteNumber(PositionNumber(ctx.position));
  line.NextZone();
  line.WriteText("$");
  line.WriteText(PositionHex(ctx.position, 2).text());
  for (std::string_view frame : {kFrameEdge, kFrameSides, kFrameEdge}) {
    line.EndLine();
    line.Separator();
    line.WriteText(frame);
  }
}

void Decode(RecordContext& ctx, RecordWriter& line) {
  const CountedRecord& row = ctx.type.details<CountedRecord>();
  WriteInLayout(line, row.layout, [&] { line.WriteText(row.label); });
  if (row.after_line) row.after_line(ctx, line);
}

}  // namespace terravex::counted
