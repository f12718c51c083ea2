#include "records/decoders/geometry.h"

#include <cstdint>
#include <string_view>

#include "records/geometry_sink.h"
#include "records/values.h"

namespace terravex::geometry {
namespace {

// Offset words are in sixteenths of a unit in SCN files and in 256ths in SC1 files.
constexpr float kScnOffsetDivisor = 16;
constexpr float kSc1OffsetDivisor = 256;
// The A value of record 31: (w - 49) × 1000 / 305 + 1000.
constexpr double kAOrigin = 49;
constexpr double kAUnits = 1000;
constexpr double kAPerUnits = 305;
constexpr double kABase = 1000;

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
                                 {"value", "north", "east", "north_offset", "east_offset", "a"});
const PrintTemplate kShortPoint("#####.####N #####.####E   ####.####N ####.####E",
                                {"north", "east", "north_offset", "east_offset"});
constexpr PlainField kDotSpacing{"dot_spacing", FieldType::Number};

// The sixteen-bit pattern high × 256 + low read as a ones'-complement number: 0x8000 is -32767
// and 0xFFFF is 0.
float OffsetWord(const RecordContext& ctx, int high, int low) {
  double word = HexTextValue(ctx.byte(high), ctx.byte(low), HexForm::Short);
  return static_cast<float>(word < 0 ? word + 1 : word);
}

float ScaledOffset(const RecordContext& ctx, int high, int low) {
  float divisor = ctx.kind == SceneryKind::Sc1 ? kSc1OffsetDivisor : kScnOffsetDivisor;
  return OffsetWord(ctx, high, low) / divisor;
}

// An absolute coordinate from an offset; an axis whose current value is 0 has no origin, and
// its coordinate is written as 0.
float OffsetCoordinate(float origin, float offset) {
  return origin != 0 ? origin + offset : 0;
}

}  // namespace

void DecodePoint(RecordContext& ctx, RecordLine& line) {
  std::int32_t east = WordFromBytes(ctx.byte(5), ctx.byte(6));
  std::int32_t north = WordFromBytes(ctx.byte(13), ctx.byte(14));
  ctx.current_point = {static_cast<float>(north), static_cast<float>(east)};
  ReportMark(ctx, {.kind = MarkKind::Point, .at = WholePlace(north, east)});
  line.BytesAndSeparator();
  line.WriteTemplate(kPoint, {Number::whole(north), Number::whole(east)});
}

namespace {

// One end of a line: its offsets from the current point and its Z value.
struct LineEnd {
  float north = 0, east = 0, north_offset = 0, east_offset = 0, z = 0;
};

// The end whose east offset, Z value and north offset are the line offsets at bytes first ..
// first + 5, each pair with its integer byte second.
LineEnd ReadLineEnd(const RecordContext& ctx, int first) {
  LineEnd end;
  end.east_offset = FixedPointValue(ctx.byte(first + 1), ctx.byte(first));
  end.z = FixedPointValue(ctx.byte(first + 3), ctx.byte(first + 2));
  end.north_offset = FixedPointValue(ctx.byte(first + 5), ctx.byte(first + 4));
  end.north = ctx.current_point.north + end.north_offset;
  end.east = ctx.current_point.east + end.east_offset;
  return end;
}

void WriteLineEnd(RecordLine& line, const PrintTemplate& tpl, const LineEnd& end) {
  line.TabToDescription();
  line.WriteTemplate(
      tpl,
      {Number::single(end.north), Number::single(end.east), Number::single(end.north_offset),
       Number::single(end.east_offset), Number::single(end.z)},
      true);
}

}  // namespace

// A line over four lines: the record's bytes, its dot spacing and its two ends, each on a line of
// its own at the description column.
void DecodeLine(RecordContext& ctx, RecordLine& line) {
  // Without a current point the line has no place: all its values are written as 0.
  LineEnd first, second;
  if (ctx.current_point.north != 0 || ctx.current_point.east != 0) {
    first = ReadLineEnd(ctx, 2);
    second = ReadLineEnd(ctx, 8);
    ReportMark(ctx, {.kind = MarkKind::Line, .at = {first.north, first.east},
                     .to = {second.north, second.east}});
  }
  line.BytesAndSeparator();
  line.TabToDescription();
  line.WriteText(" Line,  Dot Spacing = ");
  line.WriteField(kDotSpacing, Number::int16(ctx.byte(14)));
  line.EndLine();
  WriteLineEnd(line, kLineFrom, first);
  WriteLineEnd(line, kLineTo, second);
}

void DecodeOffsetPoint(RecordContext& ctx, RecordLine& line) {
  float value = ctx.byte(2);
  float east_offset = ScaledOffset(ctx, 4, 3);
  float east = OffsetCoordinate(ctx.current_point.east, east_offset);
  auto a = static_cast<float>((OffsetWord(ctx, 6, 5) - kAOrigin) * kAUnits / kAPerUnits + kABase);
  float north_offset = ScaledOffset(ctx, 8, 7);
  float north = OffsetCoordinate(ctx.current_point.north, north_offset);
  ReportMarkFromCurrentPoint(ctx, {.kind = MarkKind::OffsetPoint, .at = {north, east}});
  line.BytesAndSeparator();
  line.WriteTemplate(
      kOffsetPoint, {Number::single(value), Number::single(north), Number::single(east),
                     Number::single(north_offset), Number::single(east_offset), Number::single(a)});
}

// Records 40 and 41 write no "| ": their description begins where the separator would stand.
void DecodeShortPoint(RecordContext& ctx, RecordLine& line) {
  float east_offset = ScaledOffset(ctx, 3, 2);
  float east = OffsetCoordinate(ctx.current_point.east, east_offset);
  float north_offset = ScaledOffset(ctx, 5, 4);
  float north = OffsetCoordinate(ctx.current_point.north, north_offset);
  ReportMarkFromCurrentPoint(ctx, {.kind = MarkKind::OffsetPoint, .at = {north, east}});
  line.Bytes(1, line.length());
  line.TabToDescription();
  line.WriteTemplate(
      kShortPoint, {Number::single(north), Number::single(east), Number::single(north_offset),
                    Number::single(east_offset)});
}

}  // namespace terravex::geometry
