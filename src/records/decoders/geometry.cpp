#include "records/decoders/geometry.h"

#include <cstdint>
#include <string_view>

#include "records/declared_fields.h"
#include "records/geometry_sink.h"

namespace terravex::geometry {
namespace {

namespace d = declared;

const PrintTemplate kPoint(
    "............. Point @ ##### N ##### E .....................................",
    {"north", "east"});
// The two ends of a line share one text; their fields are named apart.
constexpr std::string_view kLineEndText =
    "     #####.####N #####.####E   ####.####N ####.####E ####.####Z";
const PrintTemplate kLineFrom(kLineEndText, {"from_north", "from_east", "from_north_offset",
                                             "from_east_offset", "from_z"});
const PrintTemplate kLineTo(kLineEndText,
                            {"to_north", "to_east", "to_north_offset", "to_east_offset", "to_z"});
const PrintTemplate kOffsetPoint("##o #####.####N #####.####E   ####.####N ####.####E #####.#A",
                                 {"byte_2", "north", "east", "north_offset", "east_offset",
                                  "a_reading"});
const PrintTemplate kShortPoint("#####.####N #####.####E   ####.####N ####.####E",
                                {"north", "east", "north_offset", "east_offset"});
constexpr PlainField kDotSpacing{"dot_spacing", FieldType::Number};

}  // namespace

void DecodePoint(RecordContext& ctx, RecordWriter& line) {
  Number east = ctx.Read(d::kPointEast);
  Number north = ctx.Read(d::kPointNorth);
  ctx.current_point = {static_cast<float>(north.value), static_cast<float>(east.value)};
  ReportMark(ctx, {.kind = MarkKind::Point,
                   .at = WholePlace(static_cast<std::int32_t>(north.value),
                                    static_cast<std::int32_t>(east.value))});
  line.BytesAndSeparator();
  line.WriteTemplate(kPoint, {north, east});
}

namespace {

// One end of a line: its place and offsets from the current point and its Z value, as the
// listing writes them.
struct LineEnd {
  Number north = Number::single(0), east = Number::single(0), north_offset = Number::single(0),
         east_offset = Number::single(0), z = Number::single(0);
};

LineEnd ReadLineEnd(const RecordContext& ctx, const FieldDecl& east_offset, const FieldDecl& z,
                    const FieldDecl& north_offset, const FieldDecl& north, const FieldDecl& east) {
  return {ctx.Read(north), ctx.Read(east), ctx.Read(north_offset), ctx.Read(east_offset),
          ctx.Read(z)};
}

void WriteLineEnd(RecordWriter& line, const PrintTemplate& tpl, const LineEnd& end) {
  line.TabToDescription();
  line.WriteTemplate(tpl, {end.north, end.east, end.north_offset, end.east_offset, end.z}, true);
}

}  // namespace

// A line over four lines: the record's bytes, its dot spacing and its two ends, each on a line of
// its own at the description column.
void DecodeLine(RecordContext& ctx, RecordWriter& line) {
  // Without a current point the line has no place: the listing writes all its values as 0.
  LineEnd first, second;
  if (d::HasCurrentPoint(ctx.fields())) {
    first = ReadLineEnd(ctx, d::kLineFromEastOffset, d::kLineFromZ, d::kLineFromNorthOffset,
                        d::kLineFromNorth, d::kLineFromEast);
    second = ReadLineEnd(ctx, d::kLineToEastOffset, d::kLineToZ, d::kLineToNorthOffset,
                         d::kLineToNorth, d::kLineToEast);
    ReportMark(ctx, {.kind = MarkKind::Line,
                     .at = {first.north.value, first.east.value},
                     .to = {second.north.value, second.east.value}});
  }
  line.BytesAndSeparator();
  line.TabToDescription();
  line.WriteText(" Line,  Dot Spacing = ");
  line.WriteField(kDotSpacing, ctx.Read(d::kDotSpacing));
  line.EndLine();
  WriteLineEnd(line, kLineFrom, first);
  WriteLineEnd(line, kLineTo, second);
}

void DecodeOffsetPoint(RecordContext& ctx, RecordWriter& line) {
  // The listing writes the byte before "o" as a single-precision number.
  Number value = Number::single(static_cast<float>(ctx.Read(d::kOffsetPointByte).value));
  Number east_offset = ctx.Read(d::kOffsetPointEastOffset);
  Number north_offset = ctx.Read(d::kOffsetPointNorthOffset);
  Number east = ctx.Read(d::kOffsetPointEast);
  Number north = ctx.Read(d::kOffsetPointNorth);
  Number a = ctx.Read(d::kAReading);
  ReportMarkFromCurrentPoint(ctx, {.kind = MarkKind::OffsetPoint, .at = {north.value, east.value}});
  line.BytesAndSeparator();
  line.WriteTemplate(kOffsetPoint, {value, north, east, north_offset, east_offset, a});
}

// Records 40 and 41 write no "| ": their description begins where the separator would stand.
void DecodeShortPoint(RecordContext& ctx, RecordWriter& line) {
  Number east_offset = ctx.Read(d::kShortPointEastOffset);
  Number north_offset = ctx.Read(d::kShortPointNorthOffset);
  Number east = ctx.Read(d::kShortPointEast);
  Number north = ctx.Read(d::kShortPointNorth);
  ReportMarkFromCurrentPoint(ctx, {.kind = MarkKind::OffsetPoint, .at = {north.value, east.value}});
  line.Bytes(1, line.length());
  line.TabToDescription();
  line.WriteTemplate(kShortPoint, {north, east, north_offset, east_offset});
}

}  // namespace terravex::geometry
