#include "records/decoders/runway_section.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "records/declared_fields.h"
#include "records/geometry_sink.h"
#include "records/record_type.h"
#include "records/values.h"
#include "text/number_text.h"

namespace terravex::runway_section {
namespace {

constexpr PlainField kNumber{"number", FieldType::Number};
constexpr PlainField kOppositeNumber{"opposite_number", FieldType::Number};
constexpr PlainField kLength{"length", FieldType::Number};
constexpr PlainField kWidth{"width", FieldType::Number};
constexpr PlainField kColour{"colour", FieldType::Text};

// The night and dusk byte of a record (its table names them), and what each adds to its line.
struct TimeOfDay {
  const FieldDecl& field;
  std::string_view night_text;
  std::string_view dusk_text;
};

constexpr std::string_view kNight = "night";
constexpr std::string_view kDusk = "dusk";

// Record 0B and record 23 mark night and dusk with different byte values.
const TimeOfDay kTimeOfDay0B = {declared::kTimeOfDayByte0B, "  N I G H T", "  D U S K"};
const TimeOfDay kTimeOfDay23 = {declared::kTimeOfDayByte23,
                                "  N I G H T ---------------------------------------------",
                                "  D U S K -----------------------------------------------"};

void WriteTimeOfDay(RecordContext& ctx, RecordWriter& line, const TimeOfDay& time) {
  std::string room;
  TemplateValue value = ReadField(time.field, ctx.fields(), room);
  bool night = value.is_text() && value.text() == kNight;
  bool dusk = value.is_text() && value.text() == kDusk;
  ReportSectionTime(ctx, night ? SectionTime::Night : dusk ? SectionTime::Dusk : SectionTime::Day);
  if (night) line.WriteText(time.night_text);
  if (dusk) line.WriteText(time.dusk_text);
}

}  // namespace

// The position as the section markers write it: plain, " ", "$", its hex digits (two at least).
void WriteMarkerPosition(RecordContext& ctx, RecordWriter& line) {
  line.WriteNumber(PositionNumber(ctx.position));
  line.WriteText(" ");
  line.WriteText("$");
  line.WriteText(PositionHex(ctx.position, 2).text());
}

void DescribeRunway(RecordContext& ctx, RecordWriter& line) {
  line.WriteField(kNumber, ctx.Read(declared::kRunwayNumber));
  line.WriteText("/");
  // The opposite end is always 18 higher; numbers above 36 are written as they come.
  line.WriteField(kOppositeNumber, ctx.Read(declared::kOppositeNumber));
  line.WriteField(kLength, ctx.Read(declared::kRunwayLength));
  line.WriteText("X");
  line.WriteField(kWidth, ctx.Read(declared::kRunwayWidth));
  line.WriteText("ft");
}

void DescribeLineColour(RecordContext& ctx, RecordWriter& line) {
  ReportLineColour(ctx, ColourName(ctx.byte(2)));
  line.WriteField(kColour, ColourName(ctx.byte(2)));
}

void DescribeColour(RecordContext& ctx, RecordWriter& line) {
  if (ctx.byte(2) == declared::kColourSubType) {
    line.WriteText("Color = ");
    line.WriteField(kColour, ColourName(ctx.byte(5)));
  } else {
    line.WriteText(" ?1A?");
  }
}

void DescribeTimeOfDay0B(RecordContext& ctx, RecordWriter& line) {
  WriteTimeOfDay(ctx, line, kTimeOfDay0B);
}
void DescribeTimeOfDay23(RecordContext& ctx, RecordWriter& line) {
  WriteTimeOfDay(ctx, line, kTimeOfDay23);
}

// Record 22 opens with a separator line holding its position, then a fresh prefix for its line.
void WriteSeparatorLine(RecordContext& ctx, RecordWriter& line) {
  line.WriteText(" -------------------------------------------------------------------------");
  WriteMarkerPosition(ctx, line);
  line.EndLine();
  line.Prefix();
}

void Decode(RecordContext& ctx, RecordWriter& line) {
  const RunwaySectionRecord& row = ctx.type.details<RunwaySectionRecord>();
  if (row.section_marker) {
    ctx.description_column = RecordContext::kDefaultDescriptionColumn;
    ReportSectionTime(ctx, SectionTime::Day);
  }
  if (row.before_bytes) row.before_bytes(ctx, line);
  line.BytesAndSeparator();
  line.WriteText(row.label);
  if (row.after_label) row.after_label(ctx, line);
}

}  // namespace terravex::runway_section
