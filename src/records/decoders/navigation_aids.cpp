#include "records/decoders/navigation_aids.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/field_sink.h"
#include "records/geometry_sink.h"
#include "text/number_text.h"
#include "records/values.h"

namespace terravex::navigation_aids {
namespace {

// Coordinate fractions are sixteen-bit words over 65535, so FF FF is a whole unit.
constexpr double kFractionDivisor = 65535;
// Metres to feet, as the scenery's own single-precision constant.
constexpr float kFeetPerMetre = 3.28f;
// Units of an approach course per degree, and of a glide slope per degree in each record.
constexpr double kCourseUnits = 3;
constexpr double kIlsGlideSlopeUnits = 9100;
constexpr double kItemGlideSlopeUnits = 9157;

const PrintTemplate kStation("\\     \\ Freq \\    \\ at #####.#### N  #####.#### E",
                             {"station", "frequency", "north", "east"});
constexpr std::size_t kStationFrequency = 1;  // the field of kStation that holds the frequency
const PrintTemplate kLocation(" Loc = ##### N ##### E  Range #####u ####.#miles",
                              {"north", "east", "range", "miles"});

constexpr PlainField kFrequency{"frequency", FieldType::Text};
constexpr PlainField kNorth{"north", FieldType::Number};
constexpr PlainField kEast{"east", FieldType::Number};
constexpr PlainField kFirstColour{"first_colour", FieldType::Text};
constexpr PlainField kSecondColour{"second_colour", FieldType::Text};
constexpr PlainField kGlideSlope{"glide_slope", FieldType::Number};
constexpr PlainField kAltitude{"altitude", FieldType::Number};
constexpr PlainField kCourse{"course", FieldType::Number};

// The unsigned word of two record bytes, high byte × 256 + low byte.
std::int32_t UnsignedWord(const RecordContext& ctx, int high, int low) {
  return static_cast<std::int32_t>(HexTextValue(ctx.byte(high), ctx.byte(low), HexForm::Long));
}

// The frequency digits of a byte: its two hexadecimal digits, one decimal digit per half-byte.
std::string FrequencyDigits(std::uint8_t byte) {
  char digits[2];
  HexByteDigits(byte, digits);
  return std::string(digits, 2);
}

// A station frequency such as "0113.50": "01", the digits before the point, ".", those after.
std::string StationFrequency(std::uint8_t before_point, std::uint8_t after_point) {
  return "01" + FrequencyDigits(before_point) + "." + FrequencyDigits(after_point);
}

bool IsDecimalDigits(std::uint8_t byte) {
  return (byte >> 4) <= 9 && (byte & 15) <= 9;
}

// A coordinate to a fraction of a unit: the whole part of bytes whole..whole + 1 (low byte
// first) plus the fraction word of bytes fraction..fraction + 1 over 65535.
double Coordinate(const RecordContext& ctx, int whole, int fraction) {
  auto part = static_cast<float>(UnsignedWord(ctx, fraction + 1, fraction) / kFractionDivisor);
  return WordFromBytes(ctx.byte(whole), ctx.byte(whole + 1)) + static_cast<double>(part);
}

constexpr std::string_view kVor = "VOR";
constexpr std::string_view kIls = "ILS";

// The frequency and position of a station (1D) or an ILS (4F): bytes 2 to 11.
void WriteStation(RecordContext& ctx, RecordLine& line, std::string_view type,
                  std::optional<double> course = std::nullopt) {
  constexpr int kEastWhole = 6, kEastFraction = 4, kNorthWhole = 10, kNorthFraction = 8;
  std::string frequency = StationFrequency(ctx.byte(3), ctx.byte(2));
  double north = Coordinate(ctx, kNorthWhole, kNorthFraction);
  double east = Coordinate(ctx, kEastWhole, kEastFraction);
  // Its label on the map is the frequency as the line shows it, cut to its field.
  char room[kWrittenTextMax];
  std::string_view label = WrittenText(
      {"frequency", std::string_view(frequency), kStation.fields()[kStationFrequency]}, room);
  ReportMark(ctx, {.kind = type == kVor ? MarkKind::Vor : MarkKind::Ils, .at = {north, east},
                   .course = course, .label = label});
  line.WriteTemplate(kStation, {type, std::string_view(frequency), Number::real(north),
                                          Number::real(east)});
}

}  // namespace

void DecodeBeacon(RecordContext& ctx, RecordLine& line) {
  // A frequency that is not four decimal digits is not a beacon: it is passed over unwritten.
  if (!IsDecimalDigits(ctx.byte(2)) || !IsDecimalDigits(ctx.byte(3))) {
    line.PassOver();
    return;
  }
  std::int32_t east = WordFromBytes(ctx.byte(6), ctx.byte(7));
  std::int32_t north = WordFromBytes(ctx.byte(10), ctx.byte(11));
  std::string frequency = FrequencyDigits(ctx.byte(3)) + FrequencyDigits(ctx.byte(2));
  ReportMark(ctx, {.kind = MarkKind::Beacon, .at = WholePlace(north, east),
                   .label = frequency});
  line.BytesAndSeparator();
  line.WriteText("NDB");
  line.WriteText(" Freq = ");
  line.WriteField(kFrequency, frequency);
  line.WriteText(" @ ");
  line.WriteField(kNorth, Number::whole(north));
  line.WriteText("N");
  line.WriteField(kEast, Number::whole(east));
  line.WriteText("E ");
}

void DecodeStation(RecordContext& ctx, RecordLine& line) {
  // Only an ILS fills both fraction words of its position.
  bool ils = ctx.byte(4) != 0 && ctx.byte(5) != 0 && ctx.byte(8) != 0 && ctx.byte(9) != 0;
  line.BytesAndSeparator();
  WriteStation(ctx, line, ils ? kIls : kVor);
}

namespace {

// What record 25 writes after its label, chosen by its sub-type.
enum class ApproachValue : std::uint8_t { None, Colours, GlideSlope, Altitude, Course, Frequency };

struct ApproachItem {
  std::uint8_t sub_type;
  std::string_view label;
  ApproachValue value;
  bool marker = false;  // a marker beacon, drawn on the map at the current point
};

constexpr ApproachItem kApproachItems[] = {
    {0xF2, "===========================================================", ApproachValue::None},
    {0xF8, "Outer Marker", ApproachValue::None, true},
    {0xFA, "Middle Marker", ApproachValue::None, true},
    {0xF6, "Inner Marker", ApproachValue::None, true},
    {0xE2, "A R E A  Color = ", ApproachValue::Colours},
    {0xFC, "Glideslope Angle", ApproachValue::GlideSlope},
    {0xEF, "Alt = ", ApproachValue::Altitude},
    {0xFE, "Approach Course", ApproachValue::Course},
    {0x24, "Freq ", ApproachValue::Frequency},
};
constexpr ApproachItem kUnknownItem = {0, " ?25?", ApproachValue::None};

const ApproachItem& FindApproachItem(std::uint8_t sub_type) {
  for (const ApproachItem& item : kApproachItems) {
    if (item.sub_type == sub_type) return item;
  }
  return kUnknownItem;
}

}  // namespace

void DecodeApproachItem(RecordContext& ctx, RecordLine& line) {
  const ApproachItem& item = FindApproachItem(ctx.byte(2));
  double value = ctx.byte(4) + 256.0 * ctx.byte(5);
  if (item.marker) {
    const Point& at = ctx.current_point;
    ReportMarkFromCurrentPoint(
        ctx, {.kind = MarkKind::Marker, .at = {at.north, at.east}, .label = item.label});
  }
  line.BytesAndSeparator();
  line.WriteText(item.label);
  switch (item.value) {
    case ApproachValue::None:
      break;
    case ApproachValue::Colours:
      line.WriteField(kFirstColour, ColourName(ctx.byte(4)));
      line.WriteText(", ");
      line.WriteField(kSecondColour, ColourName(ctx.byte(5)));
      break;
    case ApproachValue::GlideSlope:
      line.WriteField(kGlideSlope, Number::real(value / kItemGlideSlopeUnits));
      break;
    case ApproachValue::Altitude:
      line.WriteField(kAltitude, Number::real(value * static_cast<double>(kFeetPerMetre)));
      line.WriteText("ft");
      break;
    case ApproachValue::Course:
      line.WriteField(kCourse, Number::real(value / kCourseUnits));
      break;
    case ApproachValue::Frequency:
      line.WriteField(kFrequency, StationFrequency(ctx.byte(5), ctx.byte(4)));
      break;
  }
}

void DecodeLocation(RecordContext& ctx, RecordLine& line) {
  std::int32_t north = WordFromBytes(ctx.byte(4), ctx.byte(5));
  std::int32_t east = WordFromBytes(ctx.byte(6), ctx.byte(7));
  std::int32_t range = UnsignedWord(ctx, 9, 8);
  auto miles = static_cast<float>(range * static_cast<double>(kMilesPerUnit));
  ctx.current_point = {static_cast<float>(north), static_cast<float>(east)};
  ReportMark(ctx, {.kind = MarkKind::Location, .at = WholePlace(north, east),
                   .range = static_cast<double>(range)});
  line.BytesAndSeparator();
  line.WriteText("+++++++++++++++ ");
  line.WriteTemplate(kLocation, {Number::whole(north), Number::whole(east), Number::whole(range),
                                 Number::single(miles)});
  line.WriteText(" ++++++++++++++ ");
}

// An ILS over three lines: the station with this record's position, then the approach course
// and the glide slope each on a line of its own at the description column.
void DecodeIls(RecordContext& ctx, RecordLine& line) {
  auto course = static_cast<float>(UnsignedWord(ctx, 13, 12) / kCourseUnits);
  auto glide_slope = static_cast<float>(UnsignedWord(ctx, 15, 14) / kIlsGlideSlopeUnits);
  line.BytesAndSeparator();
  WriteStation(ctx, line, kIls, course);
  line.WriteText("        P = ");
  line.WriteNumber(PositionNumber(ctx.position));
  line.WriteText(" $");
  line.WriteText(PositionHex(ctx.position).text());
  line.WriteText(" ");
  line.TabToDescription();
  line.WriteText("| Approach Course = ");
  line.WriteField(kCourse, Number::single(course));
  line.EndLine();
  line.TabToDescription();
  line.WriteText("| Glide Slope     = ");
  line.WriteField(kGlideSlope, Number::single(glide_slope));
  line.EndLine();
}

}  // namespace terravex::navigation_aids
