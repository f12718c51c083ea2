#include "records/decoders/runway_section.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "records/geometry_sink.h"
#include "text/number_text.h"
#include "records/values.h"

namespace terravex::runway_section {
namespace {

// Runway directions are stored in sevenths of a runway number; widths in thirds of ten feet.
constexpr float kDirectionUnitsPerNumber = 7;
constexpr float kOppositeRunway = 18;
constexpr std::int32_t kFeetPerLengthUnit = 1000;
constexpr float kWidthFeetPerUnit = 10;
constexpr float kWidthUnitsDivisor = 3;
constexpr std::uint8_t kColourSubType = 0xE2;

constexpr PlainField kNumber{"number", FieldType::Number};
constexpr PlainField kOppositeNumber{"opposite_number", FieldType::Number};
constexpr PlainField kLength{"length", FieldType::Number};
constexpr PlainField kWidth{"width", FieldType::Number};
constexpr PlainField kColour{"colour", FieldType::Text};
constexpr PlainField kTime{"time_of_day", FieldType::Text};

// The night and dusk byte of a record, and what each value adds to its line.
struct TimeOfDay {
  int byte;
  std::uint8_t night;
  std::uint8_t dusk;
  std::string_view night_text;
  std::string_view dusk_text;
};

constexpr std::string_view kNight = "night";
constexpr std::string_view kDusk = "dusk";

// Record 0B and record 23 mark night and dusk with different byte values.
constexpr TimeOfDay kTimeOfDay0B = {2, 0x11, 0x05, "  N I G H T", "  D U S K"};
constexpr TimeOfDay kTimeOfDay23 = {6, 0x04, 0x02,
                                    "  N I G H T ---------------------------------------------",
                                    "  D U S K -----------------------------------------------"};

void WriteTimeOfDay(RecordContext& ctx, RecordLine& line, const TimeOfDay& time) {
  std::uint8_t value = ctx.byte(time.byte);
  ReportSectionTime(ctx, value == time.night  ? SectionTime::Night
                         : value == time.dusk ? SectionTime::Dusk
                                              : SectionTime::Day);
  if (value == time.night) {
    line.WriteText(time.night_text);
    line.ReportField(kTime, kNight);
  }
  if (value == time.dusk) {
    line.WriteText(time.dusk_text);
    line.ReportField(kTime, kDusk);
  }
}

}  // namespace

// The position as the section markers write it: plain, " ", "$", its hex digits (two at least).
void WriteMarkerPosition(RecordContext& ctx, RecordLine& line) {
  line.WriteNumber(PositionNumber(ctx.position));
  line.WriteText(" ");
  line.WriteText("$");
  line.WriteText(PositionHex(ctx.position, 2).text());
}

void DescribeRunway(RecordContext& ctx, RecordLine& line) {
  float number = std::floor(ctx.byte(2) / kDirectionUnitsPerNumber);
  std::int32_t length = ctx.byte(4) * kFeetPerLengthUnit;
  float width = std::floor(ctx.byte(5) * kWidthFeetPerUnit / kWidthUnitsDivisor);
  line.WriteField(kNumber, Number::single(number));
  line.WriteText("/");
  // The opposite end is always 18 higher; numbers above 36 are written as they come.
  line.WriteField(kOppositeNumber, Number::single(number + kOppositeRunway));
  line.WriteField(kLength, Number::whole(length));
  line.WriteText("X");
  line.WriteField(kWidth, Number::single(width));
  line.WriteText("ft");
}

void DescribeLineColour(RecordContext& ctx, RecordLine& line) {
  ReportLineColour(ctx, ColourName(ctx.byte(2)));
  line.WriteField(kColour, ColourName(ctx.byte(2)));
}

void DescribeColour(RecordContext& ctx, RecordLine& line) {
  if (ctx.byte(2) == kColourSubType) {
    line.WriteText("Color = ");
    line.WriteField(kColour, ColourName(ctx.byte(5)));
  } else {
    line.WriteText(" ?1A?");
  }
}

void DescribeTimeOfDay0B(RecordContext& ctx, RecordLine& line) {
  WriteTimeOfDay(ctx, line, kTimeOfDay0B);
}
void DescribeTimeOfDay23(RecordContext& ctx, RecordLine& line) {
  WriteTimeOfDay(ctx, line, kTimeOfDay23);
}

// Record 22 opens with a separator line holding its position, then a fresh prefix for its line.
void WriteSeparatorLine(RecordContext& ctx, RecordLine& line) {
  line.WriteText(
      " -------------------------------------------------------------------------");
  WriteMarkerPosition(ctx, line);
  line.EndLine();
  line.Prefix();
}

namespace {

constexpr RowIndex<RunwaySectionRecord> kRowByCode = IndexRowsByCode(kRecords);

}  // namespace

void Decode(RecordContext& ctx, RecordLine& line) {
  const RunwaySectionRecord& row = *kRowByCode[ctx.byte(1)];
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
