/*
 * Turns navigation-aid records into lines of the listing and, where a record has a place, into
 * marks for the map. Each decoder reads its fields from the record context, reports its mark if it
 * has one, and then writes the line, so a mark is reported before the text that goes with it.
 * Stations and ILS approaches share one writer for frequency and position, while approach items
 * are driven by a table of sub-types. A location also sets the current point, which a later marker
 * item uses as its own place.
 */
#include "records/decoders/navigation_aids.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/declared_fields.h"
#include "records/field_sink.h"
#include "records/geometry_sink.h"
#include "records/values.h"
#include "text/number_text.h"

namespace terravex::navigation_aids {
namespace {

// The frequency field is six characters wide, counting both backslashes, while StationFrequency
// returns seven, as in "0113.50".
const PrintTemplate kStation("\\     \\ Freq \\    \\ at #####.#### N  #####.#### E",
                             {"station", "frequency", "north", "east"});
// Counts from 0 in the name list of kStation. If the names are reordered this must follow, or the
// map label is cut to another field's width.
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

// The frequency digits of a byte: its two hexadecimal digits, one decimal digit per half-byte.
std::string FrequencyDigits(std::uint8_t byte) {
  // Exactly two characters with no terminator, so the length is passed to the string. A half-byte
  // above 9 comes out as a letter, which DecodeBeacon rules out beforehand and the station records
  // do not.
  char digits[2];
  HexByteDigits(byte, digits);
  return std::string(digits, 2);
}

// A station frequency such as "0113.50": "01", the digits before the point, ".", those after.
std::string StationFrequency(std::uint8_t before_point, std::uint8_t after_point) {
  // Bytes 0x13 and 0x50 give "0113.50".
  return "01" + FrequencyDigits(before_point) + "." + FrequencyDigits(after_point);
}

// Tests both half-bytes: 0x49 passes, 0x4A fails because its low half is 10.
bool IsDecimalDigits(std::uint8_t byte) {
  return (byte >> 4) <= 9 && (byte & 15) <= 9;
}

using declared::kIls;
using declared::kVor;

// The frequency and position of a station (1D) or an ILS (4F): bytes 2 to 11.
void WriteStation(RecordContext& ctx, RecordWriter& line, std::string_view type,
                  std::optional<double> course = std::nullopt) {
  // The digits before the point are in the later byte: byte 2 = 0x50 and byte 3 = 0x13 give
  // "0113.50".
  std::string frequency = StationFrequency(ctx.byte(3), ctx.byte(2));
  Number north = ctx.Read(declared::kStationNorth);
  Number east = ctx.Read(declared::kStationEast);
  // Its label on the map is the frequency as the line shows it, cut to its field.
  char room[kWrittenTextMax];
  // The label is a view, so the frequency and the room both have to stay alive until ReportMark
  // has returned.
  std::string_view label = WrittenText(
      {"frequency", std::string_view(frequency), kStation.fields()[kStationFrequency]}, room);
  // A type other than kVor is marked as an ILS. The course is set only when DecodeIls passes one;
  // DecodeStation leaves it empty.
  ReportMark(ctx, {.kind = type == kVor ? MarkKind::Vor : MarkKind::Ils,
                   .at = {north.value, east.value},
                   .course = course,
                   .label = label});
  line.WriteTemplate(kStation, {type, std::string_view(frequency), north, east});
}

}  // namespace

// Both frequency bytes are checked before anything is reported or written, so a rejected record
// leaves neither a mark nor a line.
void DecodeBeacon(RecordContext& ctx, RecordWriter& line) {
  // A frequency that is not four decimal digits is not a beacon: it is passed over unwritten.
  if (!IsDecimalDigits(ctx.byte(2)) || !IsDecimalDigits(ctx.byte(3))) {
    line.PassOver();
    return;
  }
  Number east = ctx.Read(declared::kBeaconEast);
  Number north = ctx.Read(declared::kBeaconNorth);
  // Byte 3 holds the leading digits: byte 2 = 0x50 and byte 3 = 0x03 give "0350", with no point
  // and no "01" in front.
  std::string frequency = FrequencyDigits(ctx.byte(3)) + FrequencyDigits(ctx.byte(2));
  // The casts drop any fraction, so the mark stands on whole coordinates.
  ReportMark(ctx, {.kind = MarkKind::Beacon,
                   .at = WholePlace(static_cast<std::int32_t>(north.value),
                                    static_cast<std::int32_t>(east.value)),
                   .label = frequency});
  line.BytesAndSeparator();
  line.WriteText("NDB");
  line.WriteText(" Freq = ");
  line.WriteField(kFrequency, frequency);
  line.WriteText(" @ ");
  line.WriteField(kNorth, north);
  line.WriteText("N");
  line.WriteField(kEast, east);
  line.WriteText("E ");
}

void DecodeStation(RecordContext& ctx, RecordWriter& line) {
  // ReadField may return a view into this string, so it has to outlive the station value.
  std::string room;
  TemplateValue station = ReadField(declared::kStationKind, ctx.fields(), room);
  line.BytesAndSeparator();
  WriteStation(ctx, line, station.text());
}

namespace {

// What record 25 writes after its label, chosen by its sub-type.
enum class ApproachValue : std::uint8_t { None, Colours, GlideSlope, Altitude, Course, Frequency };

// One row per sub-type of record 25: the label is written first, then the value that the switch in
// DecodeApproachItem selects.
struct ApproachItem {
  std::uint8_t sub_type;
  std::string_view label;
  ApproachValue value;
  bool marker = false;  // a marker beacon, drawn on the map at the current point
};

// The first row with a matching sub-type wins, so sub-types must stay distinct. A new item needs
// only a row here, unless it writes a new sort of value, which also needs an ApproachValue and a
// case in DecodeApproachItem.
constexpr ApproachItem kApproachItems[] = {
    {declared::kItemSeparator,
     "===========================================================", ApproachValue::None},
    {declared::kItemOuterMarker, "Outer Marker", ApproachValue::None, true},
    {declared::kItemMiddleMarker, "Middle Marker", ApproachValue::None, true},
    {declared::kItemInnerMarker, "Inner Marker", ApproachValue::None, true},
    {declared::kItemArea, "A R E A  Color = ", ApproachValue::Colours},
    {declared::kItemGlideSlope, "Glideslope Angle", ApproachValue::GlideSlope},
    {declared::kItemAltitude, "Alt = ", ApproachValue::Altitude},
    {declared::kItemCourse, "Approach Course", ApproachValue::Course},
    {declared::kItemFrequency, "Freq ", ApproachValue::Frequency},
};
// Kept out of the table so that its 0 is not matched as a sub-type; it is reached only when no row
// fits.
constexpr ApproachItem kUnknownItem = {0, " ?25?", ApproachValue::None};

// Returns a reference to a constant with static lifetime, so callers may keep it. An unlisted
// sub-type still gets a line, labelled " ?25?", instead of being passed over.
const ApproachItem& FindApproachItem(std::uint8_t sub_type) {
  for (const ApproachItem& item : kApproachItems) {
    if (item.sub_type == sub_type) return item;
  }
  return kUnknownItem;
}

}  // namespace

void DecodeApproachItem(RecordContext& ctx, RecordWriter& line) {
  const ApproachItem& item = FindApproachItem(ctx.byte(2));
  if (item.marker) {
    // The mark takes its place from the current point, not from the record's own bytes, so it
    // depends on the records decoded before this one, such as a location.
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
      line.WriteField(kGlideSlope, ctx.Read(declared::kItemGlideSlopeAngle));
      break;
    case ApproachValue::Altitude:
      line.WriteField(kAltitude, ctx.Read(declared::kItemAltitudeFeet));
      line.WriteText("ft");
      break;
    case ApproachValue::Course:
      line.WriteField(kCourse, ctx.Read(declared::kItemApproachCourse));
      break;
    case ApproachValue::Frequency:
      // The same byte order as in WriteStation, two bytes further on: byte 4 = 0x50 and byte 5 =
      // 0x13 give "0113.50". No mark is reported for it.
      line.WriteField(kFrequency, StationFrequency(ctx.byte(5), ctx.byte(4)));
      break;
  }
}

void DecodeLocation(RecordContext& ctx, RecordWriter& line) {
  Number north = ctx.Read(declared::kLocationNorth);
  Number east = ctx.Read(declared::kLocationEast);
  Number range = ctx.Read(declared::kLocationRange);
  Number miles = ctx.Read(declared::kLocationMiles);
  // Marker items that follow are placed here, so this must be set even though the location's own
  // mark does not use it.
  ctx.current_point = {static_cast<float>(north.value), static_cast<float>(east.value)};
  // The mark carries the range as read from its own field; the miles appear only in the text.
  ReportMark(ctx, {.kind = MarkKind::Location,
                   .at = WholePlace(static_cast<std::int32_t>(north.value),
                                    static_cast<std::int32_t>(east.value)),
                   .range = range.value});
  line.BytesAndSeparator();
  line.WriteText("+++++++++++++++ ");
  line.WriteTemplate(kLocation, {north, east, range, miles});
  line.WriteText(" ++++++++++++++ ");
}

// An ILS over three lines: the station with this record's position, then the approach course
// and the glide slope each on a line of its own at the description column.
void DecodeIls(RecordContext& ctx, RecordWriter& line) {
  // Read ahead of the station line because WriteStation puts the course into the map mark,
  // although its text comes on the next line.
  Number course = ctx.Read(declared::kIlsCourse);
  Number glide_slope = ctx.Read(declared::kIlsGlideSlope);
  line.BytesAndSeparator();
  WriteStation(ctx, line, kIls, course.value);
  line.WriteText("        P = ");
  line.WriteNumber(PositionNumber(ctx.position));
  line.WriteText(" $");
  line.WriteText(PositionHex(ctx.position).text());
  line.WriteText(" ");
  // The station text already reaches past the description column, so this tab starts a new line
  // and fills it up to that column.
  line.TabToDescription();
  line.WriteText("| Approach Course = ");
  line.WriteField(kCourse, course);
  line.EndLine();
  // The line has just been ended, so here the tab only fills the new one.
  line.TabToDescription();
  line.WriteText("| Glide Slope     = ");
  line.WriteField(kGlideSlope, glide_slope);
  line.EndLine();
}

}  // namespace terravex::navigation_aids
