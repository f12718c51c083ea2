// Every record type's fields (field_declaration.h), one declaration per type, named after the
// type and given to its registry row. The decoders read their values through the same fields.
#pragma once

#include <cmath>
#include <cstdlib>

#include "records/field_declaration.h"
#include "records/values.h"

namespace terravex::declared {

constexpr std::string_view kUnits = "units";  // the scenery's coordinate units
constexpr std::string_view kNotKnown = kMeaningNotKnown;

// The field with the values a plausible record holds in it (field_declaration.h).
constexpr FieldDecl Plausible(FieldDecl field, ValueRange range) {
  // The parameter is a copy, so wrapping a field leaves the argument as it was. A ValueRange reads
  // lowest value, highest value and step, and a step of 0 sets none: {14500, 19500, 1} admits
  // 17000 but not 17000.5, while kAreaPositions admits both.
  field.plausible = range;
  return field;
}

// The coordinates of a plausible scenery: an area of 2500 units around 17000 on each axis.
inline constexpr ValueRange kAreaCoordinates{14500, 19500, 1};
// Offsets of plausible relative records from the current point, in coordinate units.
inline constexpr ValueRange kNearbyOffsets{-100, 100, 0};

// Offsets in this header count the type byte as 1, so a record's own bytes start at 2. A field
// "bytes_3_6" with offset 3 and width 4 covers bytes 3 to 6; the name repeats these numbers by
// hand and has to change with them. A width of 0, as in the content fields, sets no fixed length.
constexpr FieldDecl Unknown(std::string_view name, int offset, int width) {
  return {name, offset, width, Encoding::Bytes, NumberKind::Whole, "", kNotKnown};
}
constexpr FieldDecl UnknownByte(std::string_view name, int offset) {
  return {name, offset, 1, Encoding::Byte, NumberKind::Whole, "", kNotKnown};
}
// A coordinate word, plausible in the scenery's area.
constexpr FieldDecl CoordinateField(std::string_view name, int offset, std::string_view meaning) {
  return Plausible({name, offset, 2, Encoding::Coordinate, NumberKind::Whole, kUnits, meaning},
                   kAreaCoordinates);
}
constexpr FieldDecl DerivedField(std::string_view name, NumberKind held, std::string_view unit,
                                 std::string_view meaning, std::string_view from,
                                 DeriveValue derive) {
  // A derived field occupies no bytes of the record, hence offset and width 0, and its value comes
  // from the derive function. The text in derived_from is description: nothing ties it to what the
  // function reads, so the two are kept in step by hand.
  return {.name = name,
          .offset = 0,
          .width = 0,
          .encoding = Encoding::Derived,
          .held = held,
          .unit = unit,
          .meaning = meaning,
          .derived_from = from,
          .derive = derive};
}

// --- Ranges and areas -----------------------------------------------------------------------

inline constexpr FieldDecl kRangeFrom = CoordinateField("from", 3, "the range's first limit");
inline constexpr FieldDecl kRangeTo = CoordinateField("to", 5, "the range's second limit");
inline constexpr FieldDecl kSubType =
    Plausible({"sub_type", 2, 1, Encoding::Byte, NumberKind::Whole, "",
               "the sub-type: only a record of sub-type 2 is listed"},
              {2, 2, 1});

// The limits may come in either order, since the sign is dropped: from 17250 to 17000 gives 250,
// as does 17000 to 17250. Both become signed 32-bit integers before the subtraction, so a smaller
// first limit gives a negative difference and not a wrapped one.
inline TemplateValue RangeDelta(const FieldInput& in) {
  auto from = static_cast<std::int32_t>(ReadNumber(kRangeFrom, in).value);
  auto to = static_cast<std::int32_t>(ReadNumber(kRangeTo, in).value);
  return Number::single(static_cast<float>(std::abs(from - to)));
}
// Goes through RangeDelta instead of reading the limits again, so miles follows a change in how
// delta is made. The distance is narrowed to single precision before the multiplication.
inline TemplateValue RangeMiles(const FieldInput& in) {
  return Number::single(static_cast<float>(RangeDelta(in).number().value) * kMilesPerUnit);
}
inline constexpr FieldDecl kRangeDelta = DerivedField(
    "delta", NumberKind::Single, kUnits, "the distance between the limits", "from, to", RangeDelta);
inline constexpr FieldDecl kRangeMiles =
    DerivedField("miles", NumberKind::Single, "miles", "the distance between the limits in miles",
                 "delta", RangeMiles);

inline constexpr FieldDecl kAreaRange[] = {UnknownByte("byte_2", 2), kRangeFrom, kRangeTo};
constexpr FieldDecl SignedWordField(std::string_view name, int offset) {
  return Plausible({name, offset, 2, Encoding::SignedWord, NumberKind::Single, "", kNotKnown},
                   {-3000, 3000, 1});
}
inline constexpr FieldDecl kSignedTriple[] = {
    SignedWordField("word_2", 2), SignedWordField("word_4", 4), SignedWordField("word_6", 6)};
inline constexpr FieldDecl kSubTypeRange[] = {kSubType, kRangeFrom, kRangeTo};
// This from and to carry their own meanings, yet RangeDelta reads kRangeFrom and kRangeTo. That
// works because the offsets are the same, 3 and 5; moving a field here or there alone would take
// the distance from other bytes than the ones declared.
inline constexpr FieldDecl kEastRange[] = {
    kSubType, CoordinateField("from", 3, "the range's first east coordinate"),
    CoordinateField("to", 5, "the range's second east coordinate"), kRangeDelta, kRangeMiles};
inline constexpr FieldDecl kNorthRange[] = {
    kSubType, CoordinateField("from", 3, "the range's first north coordinate"),
    CoordinateField("to", 5, "the range's second north coordinate"), kRangeDelta, kRangeMiles};
inline constexpr FieldDecl kSubTypeOnly[] = {kSubType, Unknown("bytes_3_6", 3, 4)};

// --- Runways, colours and section markers ---------------------------------------------------

inline constexpr FieldDecl kRunwayDirection =
    Plausible({"direction", 2, 1, Encoding::Byte, NumberKind::Whole, "1/7 runway number",
               "the runway's direction, seven to a runway number"},
              {1, 252, 1});
// The last value is a factor on the stored byte, and the plausible range is in feet after it: 2000
// to 12000 feet are bytes 2 to 12, and a byte of 8 is 8000 feet.
inline constexpr FieldDecl kRunwayLength = Plausible(
    {"length", 4, 1, Encoding::Byte, NumberKind::Whole, "feet", "the runway's length", 1000},
    {2000, 12000, 1000});
// 75 to 200 feet.
inline constexpr FieldDecl kRunwayWidthUnits =
    Plausible({"width_units", 5, 1, Encoding::Byte, NumberKind::Whole, "10/3 feet",
               "the runway's width, three to ten feet"},
              {22, 60, 1});

// Runway directions are stored in sevenths of a runway number; widths in thirds of ten feet.
inline constexpr float kDirectionUnitsPerNumber = 7;
inline constexpr float kOppositeRunway = 18;
inline constexpr float kWidthFeetPerUnit = 10;
inline constexpr float kWidthUnitsDivisor = 3;

// Byte 2 is read directly, so its position is fixed here as well as in kRunwayDirection. The
// divisor is a float, which keeps the fraction until floor drops it: 66 / 7 is 9.43 and gives
// runway 9, and a direction below 7 gives 0.
inline TemplateValue RunwayNumber(const FieldInput& in) {
  return Number::single(std::floor(in.byte(2) / kDirectionUnitsPerNumber));
}
inline TemplateValue OppositeRunwayNumber(const FieldInput& in) {
  return Number::single(static_cast<float>(RunwayNumber(in).number().value) + kOppositeRunway);
}
// The order matters: multiplying first and rounding last keeps the thirds, so 23 units are 230 /
// 3, or 76.67, and give 76 feet, while 45 units give 150. Rounding 10 / 3 first would turn 45
// units into 135 feet.
inline TemplateValue RunwayWidth(const FieldInput& in) {
  return Number::single(std::floor(in.byte(5) * kWidthFeetPerUnit / kWidthUnitsDivisor));
}
inline constexpr FieldDecl kRunwayNumber = DerivedField(
    "number", NumberKind::Single, "", "the runway number, rounded down", "direction", RunwayNumber);
inline constexpr FieldDecl kOppositeNumber =
    DerivedField("opposite_number", NumberKind::Single, "",
                 "the number of the runway's other end, 18 higher", "number", OppositeRunwayNumber);
inline constexpr FieldDecl kRunwayWidth =
    DerivedField("width", NumberKind::Single, "feet", "the runway's width, rounded down",
                 "width_units", RunwayWidth);
inline constexpr FieldDecl kRunway[] = {kRunwayDirection,
                                        UnknownByte("byte_3", 3),
                                        kRunwayLength,
                                        kRunwayWidthUnits,
                                        UnknownByte("byte_6", 6),
                                        kRunwayNumber,
                                        kOppositeNumber,
                                        kRunwayWidth};

inline constexpr FieldDecl kLineColour[] = {
    {"colour", 2, 1, Encoding::Colour, NumberKind::Whole, "", "the colour of the lines after it"}};

inline constexpr std::uint8_t kColourSubType = 0xE2;
inline constexpr FieldDecl kColourCommon[] = {
    Plausible({"sub_type", 2, 1, Encoding::Byte, NumberKind::Whole, "",
               "the sub-type: 226 (E2) is a colour"},
              {225, 226, 1}),
    Unknown("bytes_3_4", 3, 2)};
inline constexpr FieldDecl kColourOfArea[] = {
    {"colour", 5, 1, Encoding::Colour, NumberKind::Whole, "", "the colour"}};
inline constexpr FieldDecl kColourOtherwise[] = {UnknownByte("byte_5", 5)};
// A variant gives the value that selects it, the wording of that condition and the fields it adds
// to the common ones. The wording says 226 in decimal for 0xE2 and is not made from the constant,
// so both change together.
inline constexpr FieldVariant kColourVariants[] = {{kColourSubType, "sub_type 226", kColourOfArea}};

inline constexpr TableEntry kTimeOfDay0B[] = {{0x11, "night"}, {0x05, "dusk"}};
// The two tables use different codes and cannot stand in for each other: byte 0x05 is dusk in
// kTimeOfDay0B but has no entry here, so it reads as day.
inline constexpr TableEntry kTimeOfDay23[] = {{0x04, "night"}, {0x02, "dusk"}};
inline constexpr FieldDecl kTimeOfDayByte0B{.name = "time_of_day",
                                            .offset = 2,
                                            .width = 1,
                                            .encoding = Encoding::Table,
                                            .held = NumberKind::Whole,
                                            .unit = "",
                                            .meaning = "night or dusk; any other byte is day",
                                            .table = kTimeOfDay0B};
inline constexpr FieldDecl kTimeOfDayByte23{.name = "time_of_day",
                                            .offset = 6,
                                            .width = 1,
                                            .encoding = Encoding::Table,
                                            .held = NumberKind::Whole,
                                            .unit = "",
                                            .meaning = "night or dusk; any other byte is day",
                                            .table = kTimeOfDay23};
inline constexpr FieldDecl kTimeOfDay[] = {kTimeOfDayByte0B, UnknownByte("byte_3", 3)};
inline constexpr FieldDecl kSectionBytes[] = {Unknown("bytes_2_3", 2, 2)};
inline constexpr FieldDecl kSection23[] = {Unknown("bytes_2_5", 2, 4), kTimeOfDayByte23,
                                           UnknownByte("byte_7", 7)};

// --- Navigation aids ------------------------------------------------------------------------

inline constexpr FieldDecl kBeaconFrequency = Plausible(
    {"frequency", 2, 2, Encoding::FrequencyKhz, NumberKind::Whole, "kHz", "the beacon's frequency"},
    {200, 1799, 1});
inline constexpr FieldDecl kBeaconEast = CoordinateField("east", 6, "the beacon's east coordinate");
inline constexpr FieldDecl kBeaconNorth =
    CoordinateField("north", 10, "the beacon's north coordinate");
inline constexpr FieldDecl kBeacon[] = {kBeaconFrequency, Unknown("bytes_4_5", 4, 2), kBeaconEast,
                                        Unknown("bytes_8_9", 8, 2), kBeaconNorth};

// The band of stations' frequencies, in the steps stations use.
inline constexpr ValueRange kStationBand{108, 117.95, 0.05};
// A station anywhere in the scenery's area, between the whole coordinates too.
inline constexpr ValueRange kAreaPositions{14500, 19500, 0};
// Read from the same bytes 2 and 3 as kBeaconFrequency, but in MHz with a fraction, so it is held
// in double precision and plausible in steps of 0.05: 110.3 fits the band, 110.33 does not.
inline constexpr FieldDecl kStationFrequency =
    Plausible({"frequency", 2, 2, Encoding::FrequencyMhz, NumberKind::Double, "MHz",
               "the station's frequency"},
              kStationBand);
// The first two of the four bytes are the fraction word that StationKind tests, here 4 and 5, and
// for the north coordinate 8 and 9. Moving either field means changing the byte numbers there.
inline constexpr FieldDecl kStationEast =
    Plausible({"east", 4, 4, Encoding::FineCoordinate, NumberKind::Double, kUnits,
               "the station's east coordinate"},
              kAreaPositions);
inline constexpr FieldDecl kStationNorth =
    Plausible({"north", 8, 4, Encoding::FineCoordinate, NumberKind::Double, kUnits,
               "the station's north coordinate"},
              kAreaPositions);

inline constexpr std::string_view kVor = "VOR";
inline constexpr std::string_view kIls = "ILS";
// Only an ILS fills both fraction words of its position.
inline TemplateValue StationKind(const FieldInput& in) {
  // Each byte is tested, not each word: a fraction word with the bytes 0x80 and 0x00 is not zero,
  // yet its zero byte makes the station a VOR. One zero among bytes 4, 5, 8 and 9 is enough.
  bool ils = in.byte(4) != 0 && in.byte(5) != 0 && in.byte(8) != 0 && in.byte(9) != 0;
  return ils ? kIls : kVor;
}
inline TemplateValue AlwaysIls(const FieldInput&) {
  return kIls;
}
inline constexpr FieldDecl kStationKind{
    .name = "station",
    .offset = 0,
    .width = 0,
    .encoding = Encoding::DerivedName,
    .held = NumberKind::Whole,
    .unit = "",
    .meaning = "VOR, or ILS when both fraction words have no zero byte",
    .derived_from = "east, north",
    .derive = StationKind};
inline constexpr FieldDecl kIlsKind{.name = "station",
                                    .offset = 0,
                                    .width = 0,
                                    .encoding = Encoding::DerivedName,
                                    .held = NumberKind::Whole,
                                    .unit = "",
                                    .meaning = "always ILS",
                                    .derived_from = "the type",
                                    .derive = AlwaysIls};
inline constexpr FieldDecl kStation[] = {kStationFrequency, kStationEast, kStationNorth,
                                         kStationKind};

// Whole degrees of a compass course, and glide slopes of 2.5 to 3.5 degrees.
inline constexpr ValueRange kCourses{0, 359, 1};
inline constexpr ValueRange kGlideSlopes{2.5, 3.5, 0};
// The two closing numbers are a factor and a divisor: the word counts thirds of a degree, so 810 ×
// 1 / 3 is 270 degrees. The plausible range applies to the degrees, not to the word.
inline constexpr FieldDecl kIlsCourse = Plausible(
    {"course", 12, 2, Encoding::Word, NumberKind::Single, "degrees", "the approach course", 1, 3},
    kCourses);
inline constexpr FieldDecl kIlsGlideSlope =
    Plausible({"glide_slope", 14, 2, Encoding::Word, NumberKind::Single, "degrees",
               "the glide slope", 1, 9100},
              {2.5, 3.5, 0.1});
// Has the frequency and position of kStation, but takes kIlsKind: the type alone makes it an ILS,
// even where a fraction byte is 0. Bytes 12 to 15, which kStation does not declare, hold the
// course and the glide slope.
inline constexpr FieldDecl kIlsRecord[] = {kStationFrequency, kStationEast, kStationNorth,
                                           kIlsKind,          kIlsCourse,   kIlsGlideSlope};

inline constexpr FieldDecl kLocationNorth =
    CoordinateField("north", 4, "the location's north coordinate");
inline constexpr FieldDecl kLocationEast =
    CoordinateField("east", 6, "the location's east coordinate");
inline constexpr FieldDecl kLocationRange = Plausible(
    {"range", 8, 2, Encoding::Word, NumberKind::Whole, kUnits, "the range around the location"},
    {50, 4000, 1});
inline TemplateValue LocationMiles(const FieldInput& in) {
  double range = ReadNumber(kLocationRange, in).value;
  return Number::single(static_cast<float>(range * static_cast<double>(kMilesPerUnit)));
}
inline constexpr FieldDecl kLocationMiles = DerivedField(
    "miles", NumberKind::Single, "miles", "the range in miles", "range", LocationMiles);
inline constexpr FieldDecl kLocation[] = {Unknown("bytes_2_3", 2, 2), kLocationNorth, kLocationEast,
                                          kLocationRange, kLocationMiles};

// Record 25: byte 2 says what the item is and how bytes 4 and 5 read.
inline constexpr std::uint8_t kItemSeparator = 0xF2;
inline constexpr std::uint8_t kItemOuterMarker = 0xF8;
inline constexpr std::uint8_t kItemMiddleMarker = 0xFA;
inline constexpr std::uint8_t kItemInnerMarker = 0xF6;
inline constexpr std::uint8_t kItemArea = 0xE2;
inline constexpr std::uint8_t kItemGlideSlope = 0xFC;
inline constexpr std::uint8_t kItemAltitude = 0xEF;
inline constexpr std::uint8_t kItemCourse = 0xFE;
inline constexpr std::uint8_t kItemFrequency = 0x24;
// A name here only labels byte 2. Whether bytes 4 and 5 get a meaning is decided by
// kApproachItemVariants, so a new item whose data is known needs a row in both tables.
inline constexpr TableEntry kApproachItems[] = {
    {kItemSeparator, "separator"},        {kItemOuterMarker, "outer-marker"},
    {kItemMiddleMarker, "middle-marker"}, {kItemInnerMarker, "inner-marker"},
    {kItemArea, "area-colours"},          {kItemGlideSlope, "glide-slope"},
    {kItemAltitude, "altitude"},          {kItemCourse, "approach-course"},
    {kItemFrequency, "frequency"},
};
// Metres to feet, as the scenery's own single-precision constant.
inline constexpr float kFeetPerMetre = 3.28f;
inline constexpr FieldDecl kItemFirstColour{
    "first_colour", 4, 1, Encoding::Colour, NumberKind::Whole, "", "the area's first colour"};
inline constexpr FieldDecl kItemSecondColour{
    "second_colour", 5, 1, Encoding::Colour, NumberKind::Whole, "", "the area's second colour"};
// The divisor is 9157 here and 9100 in kIlsGlideSlope, so the same word gives slightly different
// angles: 27300 is 3 degrees there and about 2.98 here. The two fields cannot replace each other.
inline constexpr FieldDecl kItemGlideSlopeAngle =
    Plausible({"glide_slope", 4, 2, Encoding::Word, NumberKind::Double, "degrees",
               "the glide-slope angle", 1, 9157},
              kGlideSlopes);
// Up to 3000 metres.
inline constexpr FieldDecl kItemAltitudeFeet =
    Plausible({"altitude", 4, 2, Encoding::Word, NumberKind::Double, "feet",
               "the altitude, stored in metres", static_cast<double>(kFeetPerMetre)},
              {0, 3000 * static_cast<double>(kFeetPerMetre), 0});
inline constexpr FieldDecl kItemApproachCourse = Plausible(
    {"course", 4, 2, Encoding::Word, NumberKind::Double, "degrees", "the approach course", 1, 3},
    kCourses);
inline constexpr FieldDecl kItemFrequencyMhz = Plausible(
    {"frequency", 4, 2, Encoding::FrequencyMhz, NumberKind::Double, "MHz", "the frequency"},
    kStationBand);
inline constexpr FieldDecl kApproachItemCommon[] = {
    {.name = "item",
     .offset = 2,
     .width = 1,
     .encoding = Encoding::Table,
     .held = NumberKind::Whole,
     .unit = "",
     .meaning = "what the item is: a marker, an area...",
     .table = kApproachItems},
    UnknownByte("byte_3", 3)};
inline constexpr FieldDecl kItemColours[] = {kItemFirstColour, kItemSecondColour};
inline constexpr FieldDecl kItemGlideSlopes[] = {kItemGlideSlopeAngle};
// The stored metres are multiplied by kFeetPerMetre, a single-precision constant widened to
// double, so the factor is about 3.27999997 and a word of 1000 gives just under 3280 feet. The
// plausible limit is made from the same widened constant and so corresponds to a stored 3000.
inline constexpr FieldDecl kItemAltitudes[] = {kItemAltitudeFeet};
inline constexpr FieldDecl kItemCourses[] = {kItemApproachCourse};
inline constexpr FieldDecl kItemFrequencies[] = {kItemFrequencyMhz};
inline constexpr FieldDecl kItemOtherwise[] = {Unknown("bytes_4_5", 4, 2)};
// Each row is picked by the item in byte 2. Its text repeats the item's name from kApproachItems
// by hand, so renaming an item there means changing it here as well. The separator and the three
// markers have no row, which leaves their bytes 4 and 5 to kItemOtherwise.
inline constexpr FieldVariant kApproachItemVariants[] = {
    {kItemArea, "item area-colours", kItemColours},
    {kItemGlideSlope, "item glide-slope", kItemGlideSlopes},
    {kItemAltitude, "item altitude", kItemAltitudes},
    {kItemCourse, "item approach-course", kItemCourses},
    {kItemFrequency, "item frequency", kItemFrequencies},
};

// --- Geometry -------------------------------------------------------------------------------

inline constexpr FieldDecl kPointEast = CoordinateField("east", 5, "the point's east coordinate");
inline constexpr FieldDecl kPointNorth =
    CoordinateField("north", 13, "the point's north coordinate");
inline constexpr FieldDecl kPoint[] = {Unknown("bytes_2_4", 2, 3), kPointEast,
                                       Unknown("bytes_7_12", 7, 6), kPointNorth};

// The default range has a step of 0.0625, a sixteenth of a unit, so an offset of 12.5 is plausible
// and 12.51 is not. The two Z fields pass kLineHeights instead, which starts at 0 and leaves
// negative heights out.
constexpr FieldDecl LineOffsetField(std::string_view name, int offset, std::string_view meaning,
                                    ValueRange plausible = {-100, 100, 0.0625}) {
  return Plausible({name, offset, 2, Encoding::LineOffset, NumberKind::Single, kUnits, meaning},
                   plausible);
}
// An end takes six bytes in the order east, Z, north: bytes 2 to 7 for the first end and 8 to 13
// for the second, with the dot spacing at 14 after both.
inline constexpr FieldDecl kLineFromEastOffset =
    LineOffsetField("from_east_offset", 2, "the first end's east offset from the current point");
inline constexpr ValueRange kLineHeights{0, 50, 0.0625};
inline constexpr FieldDecl kLineFromZ =
    LineOffsetField("from_z", 4, "the first end's Z value", kLineHeights);
inline constexpr FieldDecl kLineFromNorthOffset =
    LineOffsetField("from_north_offset", 6, "the first end's north offset from the current point");
inline constexpr FieldDecl kLineToEastOffset =
    LineOffsetField("to_east_offset", 8, "the second end's east offset from the current point");
inline constexpr FieldDecl kLineToZ =
    LineOffsetField("to_z", 10, "the second end's Z value", kLineHeights);
inline constexpr FieldDecl kLineToNorthOffset =
    LineOffsetField("to_north_offset", 12, "the second end's north offset from the current point");
inline constexpr FieldDecl kDotSpacing = Plausible(
    {"dot_spacing", 14, 1, Encoding::Byte, NumberKind::Int16, "", "the spacing of the line's dots"},
    {1, 20, 1});

// A line's end on the map: the current point plus its offset; without a current point (both
// its values 0) every value of the line is 0.
inline bool HasCurrentPoint(const FieldInput& in) {
  // One nonzero value is enough, so a current point with north 17000 and east 0 counts as present
  // and LineEnd adds its east offsets to 0. OffsetCoordinate decides each axis by itself.
  return in.north != 0 || in.east != 0;
}
// The offset field is a template argument, which makes each instance a plain function that fits a
// derive field without stored state. Such an argument must be a constant with static storage.
// Nothing checks that kNorth agrees with the offset given, so a mixed pair would compile and add a
// north offset to the east value.
template <const FieldDecl& kOffset, bool kNorth>
TemplateValue LineEnd(const FieldInput& in) {
  if (!HasCurrentPoint(in)) return Number::single(0);
  float origin = kNorth ? in.north : in.east;
  // With the current point's north at 17000, an offset of -12.5 gives 16987.5.
  return Number::single(origin + static_cast<float>(ReadNumber(kOffset, in).value));
}
inline constexpr FieldDecl kLineFromNorth =
    DerivedField("from_north", NumberKind::Single, kUnits, "the first end's north coordinate",
                 "from_north_offset and the current point", LineEnd<kLineFromNorthOffset, true>);
inline constexpr FieldDecl kLineFromEast =
    DerivedField("from_east", NumberKind::Single, kUnits, "the first end's east coordinate",
                 "from_east_offset and the current point", LineEnd<kLineFromEastOffset, false>);
inline constexpr FieldDecl kLineToNorth =
    DerivedField("to_north", NumberKind::Single, kUnits, "the second end's north coordinate",
                 "to_north_offset and the current point", LineEnd<kLineToNorthOffset, true>);
inline constexpr FieldDecl kLineToEast =
    DerivedField("to_east", NumberKind::Single, kUnits, "the second end's east coordinate",
                 "to_east_offset and the current point", LineEnd<kLineToEastOffset, false>);
inline constexpr FieldDecl kLine[] = {kLineFromEastOffset, kLineFromZ,     kLineFromNorthOffset,
                                      kLineToEastOffset,   kLineToZ,       kLineToNorthOffset,
                                      kDotSpacing,         kLineFromNorth, kLineFromEast,
                                      kLineToNorth,        kLineToEast};

constexpr FieldDecl ScaledOffsetField(std::string_view name, int offset, std::string_view meaning) {
  return Plausible({name, offset, 2, Encoding::ScaledOffset, NumberKind::Single, kUnits, meaning},
                   kNearbyOffsets);
}
inline constexpr FieldDecl kOffsetPointEastOffset =
    ScaledOffsetField("east_offset", 3, "the east offset from the current point");
inline constexpr FieldDecl kOffsetPointNorthOffset =
    ScaledOffsetField("north_offset", 7, "the north offset from the current point");
inline constexpr FieldDecl kOffsetPointByte{"byte_2",
                                            2,
                                            1,
                                            Encoding::Byte,
                                            NumberKind::Whole,
                                            "",
                                            "not known; the listing writes it before \"o\""};
inline constexpr FieldDecl kOffsetPointWord =
    Plausible({"word_5", 5, 2, Encoding::OffsetWord, NumberKind::Single, "",
               "not known; the listing's A value is made from it"},
              {0, 2000, 1});
// The two offsets stand at 2 and 4 here instead of 3 and 7 as in kOffsetPoint, since this record
// has neither the leading byte nor the word between them. The fields are therefore separate, and
// each derived coordinate must name the one of its own record.
inline constexpr FieldDecl kShortPointEastOffset =
    ScaledOffsetField("east_offset", 2, "the east offset from the current point");
inline constexpr FieldDecl kShortPointNorthOffset =
    ScaledOffsetField("north_offset", 4, "the north offset from the current point");

// A point from an offset; an axis whose current value is 0 has no origin, and its coordinate
// is 0.
template <const FieldDecl& kOffset, bool kNorth>
TemplateValue OffsetCoordinate(const FieldInput& in) {
  // Unlike LineEnd, this looks at its own axis alone: with north 17020, east 0 and both offsets
  // 4.5, north gives 17024.5 and east gives 0, where LineEnd would give 4.5 for the east.
  float origin = kNorth ? in.north : in.east;
  return Number::single(origin != 0 ? origin + static_cast<float>(ReadNumber(kOffset, in).value)
                                    : 0);
}
// The A value of record 31: (w - 49) × 1000 / 305 + 1000.
inline constexpr double kAOrigin = 49;
inline constexpr double kAUnits = 1000;
inline constexpr double kAPerUnits = 305;
inline constexpr double kABase = 1000;
// Worked in double precision and narrowed once at the end. A value of 49 gives the base of 1000,
// 354 gives 305 × 1000 / 305 + 1000, or 2000, and 0 gives about 839.34.
inline TemplateValue AReading(const FieldInput& in) {
  double w = ReadNumber(kOffsetPointWord, in).value;
  return Number::single(static_cast<float>((w - kAOrigin) * kAUnits / kAPerUnits + kABase));
}
inline constexpr FieldDecl kOffsetPointNorth = DerivedField(
    "north", NumberKind::Single, kUnits, "the point's north coordinate",
    "north_offset and the current point", OffsetCoordinate<kOffsetPointNorthOffset, true>);
inline constexpr FieldDecl kOffsetPointEast = DerivedField(
    "east", NumberKind::Single, kUnits, "the point's east coordinate",
    "east_offset and the current point", OffsetCoordinate<kOffsetPointEastOffset, false>);
inline constexpr FieldDecl kAReading = DerivedField(
    "a_reading", NumberKind::Single, "",
    "not known: (word_5 - 49) x 1000 / 305 + 1000, the listing's A value", "word_5", AReading);
inline constexpr FieldDecl kOffsetPoint[] = {
    kOffsetPointByte,  kOffsetPointEastOffset, kOffsetPointWord, kOffsetPointNorthOffset,
    kOffsetPointNorth, kOffsetPointEast,       kAReading};
inline constexpr FieldDecl kShortPointNorth = DerivedField(
    "north", NumberKind::Single, kUnits, "the point's north coordinate",
    "north_offset and the current point", OffsetCoordinate<kShortPointNorthOffset, true>);
inline constexpr FieldDecl kShortPointEast = DerivedField(
    "east", NumberKind::Single, kUnits, "the point's east coordinate",
    "east_offset and the current point", OffsetCoordinate<kShortPointEastOffset, false>);
inline constexpr FieldDecl kShortPoint[] = {kShortPointEastOffset, kShortPointNorthOffset,
                                            kShortPointNorth, kShortPointEast};

// --- Records whose bytes the listing does not decode ----------------------------------------

inline constexpr FieldDecl kCount{"count",
                                  2,
                                  1,
                                  Encoding::Byte,
                                  NumberKind::Whole,
                                  "bytes",
                                  "the record's length, its type and count bytes included"};
// The count includes the type byte and itself, so a count of 10 leaves 8 bytes of content,
// starting at byte 3.
inline constexpr FieldDecl kCounted[] = {kCount, Unknown("content", 3, 0)};
// Without a count byte the content starts at byte 2, right after the type, and no field of the
// record gives its length.
inline constexpr FieldDecl kTerminated[] = {Unknown("content", 2, 0)};
// The bytes after the type byte of a record whose content the listing does not decode.
inline constexpr FieldDecl kUndecoded[] = {Unknown("content", 2, 0)};

// The fields of each type with variants.
inline constexpr TypeFields kColourFields{kColourCommon, 2, kColourVariants, kColourOtherwise};
// The 2 is the offset of the byte that picks a variant. With 0xFE there and a word of 270 in bytes
// 4 and 5, the kItemCourse row matches and the course is 90 degrees; with 0xF8 no row matches and
// kItemOtherwise gives the two bytes as they are. Bytes 2 and 3 come from the common fields either
// way.
inline constexpr TypeFields kApproachItemFields{kApproachItemCommon, 2, kApproachItemVariants,
                                                kItemOtherwise};

}  // namespace terravex::declared
