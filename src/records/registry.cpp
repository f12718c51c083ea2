/*
 * Maps each record type byte to the way its record is measured, decoded and described, and builds
 * from that table the 256-entry index used for lookups. Small helpers join a decoder with its
 * details to make the family part of a row, so a row states only what differs from others of its
 * family. Three checks walk the table at compile time, so a wrong code order, length or name stops
 * the build. The index and the span from RecordTypes both refer to the same rows, and nothing is
 * copied or changed at run time.
 */
#include "records/registry.h"

#include <array>
#include <cstddef>

#include "records/declared_fields.h"
#include "records/decoders/counted.h"
#include "records/decoders/end_of_data.h"
#include "records/decoders/geometry.h"
#include "records/decoders/navigation_aids.h"
#include "records/decoders/plain_tagged.h"
#include "records/decoders/range_area.h"
#include "records/decoders/runway_section.h"

namespace terravex {
namespace {

namespace nav = navigation_aids;
namespace pt = plain_tagged;
namespace ra = range_area;
namespace rs = runway_section;

// The family names are shared constants: the helpers below put them into the rows and kFamilyNames
// lists them, so the spelling in a row and in the list can't drift apart.
constexpr std::string_view kPlainTagged = "plain-tagged";
constexpr std::string_view kCounted = "counted";
constexpr std::string_view kRangeArea = "range-area";
constexpr std::string_view kNavigationAids = "navigation-aids";
constexpr std::string_view kRunwaySection = "runway-section";
constexpr std::string_view kGeometry = "geometry";
constexpr std::string_view kEndOfData = "end-of-data";

// This list is kept by hand and isn't derived from the rows, so a new family needs its name here
// as well as a helper for its rows.
constexpr std::string_view kFamilyNames[] = {kPlainTagged,   kCounted,  kRangeArea, kNavigationAids,
                                             kRunwaySection, kGeometry, kEndOfData};

// Each family's part of a row: its decoder and the details of the type that decoder reads.
constexpr RecordFamily Plain(std::string_view label, pt::Effect effect = pt::Effect::None) {
  // The effect stays None unless a row passes one, which only 0x1E (EndsLine) and 0x1F
  // (LabelOwnLine) do.
  return {kPlainTagged, pt::Decode, pt::PlainRecord{label, effect}};
}
// The function after_line is null for the rows that pass none; only 0x79 gives one,
// counted::WriteFrame.
constexpr RecordFamily Counted(LineLayout layout, std::string_view label,
                               void (*after_line)(RecordContext&, RecordWriter&) = nullptr) {
  return {kCounted, counted::Decode, counted::CountedRecord{layout, label, after_line}};
}
// Takes the whole details value, because range rows differ in nearly every member. Rows write it
// as a braced list in member order, so reordering the members of RangeRecord would change the
// meaning of the rows. Only 0x92 and 0x9A give the last member, a MarkKind; the others leave it at
// its default.
constexpr RecordFamily Range(ra::RangeRecord details) {
  return {kRangeArea, ra::Decode, details};
}
// Either function in the details may be null: 0x20 and 0x21 leave out both, 0x22 gives only the
// one before the label, and 0x03 gives only the one after it.
constexpr RecordFamily Section(rs::RunwaySectionRecord details) {
  return {kRunwaySection, rs::Decode, details};
}
// These rows carry no details of their own, so what sets them apart is the decoder function each
// one passes.
constexpr RecordFamily Navigation(RecordDecoder decode) {
  return {kNavigationAids, decode};
}
// As with Navigation, the function alone tells the rows apart. Two codes may share one: 0x40 and
// 0x41 both use DecodeShortPoint.
constexpr RecordFamily Geometry(RecordDecoder decode) {
  return {kGeometry, decode};
}
// A constant and not a helper, since just one row, 0xFF, belongs to this family and there is
// nothing to vary.
constexpr RecordFamily kEndOfDataFamily{kEndOfData, end_of_data::Decode};

// A row gives code, name, length rule, family, declared fields and, where it matters to other
// records, a stream effect; a row without one keeps the default. Lengths count the type byte, so
// rows of FixedLength(1) declare no fields. The effects work across rows: 0x24 and 0x3E set the
// current point that 0x2A, 0x31, 0x40 and 0x41 read, and 0x1B and 0x2F open blocks while 0x1C and
// 0x29 close them. A new row must go in at its place by code; a code without a row, such as 0x04,
// is an unknown type.
constexpr RecordType kRecordTypes[] = {
    {0x00,
     "area-range",
     FixedLength(6),
     Range({false, LineLayout::Standard, ra::Content::FromTo, "", &ra::kRange}),
     {declared::kAreaRange}},
    {0x01,
     "triple-01",
     FixedLength(7),
     Range({false, LineLayout::Standard, ra::Content::SignedTriple, " ?01?", &ra::kTriple}),
     {declared::kSignedTriple}},
    {0x02,
     "triple-02",
     FixedLength(7),
     Range({false, LineLayout::Standard, ra::Content::SignedTriple, " ?02?", &ra::kTriple}),
     {declared::kSignedTriple}},
    {0x03,
     "runway",
     FixedLength(6),
     Section({false, nullptr, "Runway", rs::DescribeRunway}),
     {declared::kRunway}},
    {0x05, "ndb", FixedLength(11), Navigation(nav::DecodeBeacon), {declared::kBeacon}},
    {0x06,
     "tag-06",
     FixedLength(4),
     Counted(LineLayout::BytesFirst, " ?06?"),
     {declared::kUndecoded}},
    {0x0B,
     "time-of-day",
     FixedLength(3),
     Section({false, nullptr, " ?0B?", rs::DescribeTimeOfDay0B}),
     {declared::kTimeOfDay}},
    {0x0C,
     "tag-0c",
     FixedLength(6),
     Counted(LineLayout::TextFirst, "  ?0C?"),
     {declared::kUndecoded}},
    {0x0E,
     "variable-0e",
     kCountByteLength,
     Counted(LineLayout::Standard, "  ?0E? Variable length line"),
     {declared::kCounted}},
    {0x0F, "tag-0f", FixedLength(6), Plain(" ?0F?"), {declared::kUndecoded}},
    {0x10, "tag-10", FixedLength(5), Plain(" ?10?"), {declared::kUndecoded}},
    {0x12,
     "line-colour",
     FixedLength(2),
     Section({false, nullptr, "L I N E  Color = ", rs::DescribeLineColour}),
     {declared::kLineColour}},
    {0x13, "tag-13", FixedLength(13), Plain(" ?13?"), {declared::kUndecoded}},
    {0x14,
     "tag-14",
     FixedLength(10),
     Counted(LineLayout::BytesFirst, " ?14?"),
     {declared::kUndecoded}},
    {0x16, "tag-16", FixedLength(9), Plain(" ?16?"), {declared::kUndecoded}},
    {0x18, "tag-18", FixedLength(3), Plain(" ?18?"), {declared::kUndecoded}},
    {0x19,
     "section-19",
     FixedLength(1),
     Section({true, nullptr, " ?19? ====================================================== ",
              rs::WriteMarkerPosition}),
     {}},
    {0x1A, "colour", FixedLength(5), Section({false, nullptr, "", rs::DescribeColour}),
     declared::kColourFields},
    {0x1B, "block-1b", FixedLength(1), Plain("1B Block "), {}, StreamEffect::OpensBlock},
    {0x1C, "block-end-1c", FixedLength(1), Plain(" ?1C?"), {}, StreamEffect::ClosesBlock},
    {0x1D, "vor-ils", FixedLength(11), Navigation(nav::DecodeStation), {declared::kStation}},
    {0x1E,
     "frequency",
     FixedLength(6),
     Plain(" Freq ", pt::Effect::EndsLine),
     {declared::kUndecoded}},
    {0x1F,
     "tag-1f",
     FixedLength(3),
     Plain(" ?1F?", pt::Effect::LabelOwnLine),
     {declared::kUndecoded}},
    {0x20,
     "section-20",
     FixedLength(3),
     Section(
         {true, nullptr, " ?20? -------------------------------------------------------", nullptr}),
     {declared::kSectionBytes}},
    {0x21,
     "section-21",
     FixedLength(3),
     Section({true, nullptr, " ?21? ***************************************************", nullptr}),
     {declared::kSectionBytes}},
    {0x22,
     "section-22",
     FixedLength(3),
     Section({true, rs::WriteSeparatorLine, " ?22?", nullptr}),
     {declared::kSectionBytes}},
    {0x23,
     "section-23",
     FixedLength(7),
     Section({true, nullptr, " ?23? -----------------------------------------------------",
              rs::DescribeTimeOfDay23}),
     {declared::kSection23}},
    {0x24,
     "point",
     FixedLength(14),
     Geometry(geometry::DecodePoint),
     {declared::kPoint},
     StreamEffect::SetsCurrentPoint},
    {0x25, "approach-item", FixedLength(5), Navigation(nav::DecodeApproachItem),
     declared::kApproachItemFields},
    {0x26, "tag-26", FixedLength(11), Plain(" ?26?"), {declared::kUndecoded}},
    {0x27, "tag-27", FixedLength(8), Plain(" ?27?"), {declared::kUndecoded}},
    {0x28, "tag-28", FixedLength(8), Plain("?28?"), {declared::kUndecoded}},
    {0x29, "block-end-29", FixedLength(1), Plain(" ?29?"), {}, StreamEffect::ClosesBlock},
    {0x2A,
     "line",
     FixedLength(14),
     Geometry(geometry::DecodeLine),
     {declared::kLine},
     StreamEffect::ReadsCurrentPoint},
    {0x2B, "tag-2b", FixedLength(14), Plain(" ?2B?"), {declared::kUndecoded}},
    {0x2E, "tag-2e", FixedLength(3), Plain(" ?2E?"), {declared::kUndecoded}},
    {0x2F, "block-2f", FixedLength(1), Plain("2F Block "), {}, StreamEffect::OpensBlock},
    {0x31,
     "offset-point",
     FixedLength(8),
     Geometry(geometry::DecodeOffsetPoint),
     {declared::kOffsetPoint},
     StreamEffect::ReadsCurrentPoint},
    {0x32, "tag-32", FixedLength(2), Plain(" ?32?"), {declared::kUndecoded}},
    {0x33, "tag-33", FixedLength(2), Plain(" ?33?"), {declared::kUndecoded}},
    {0x35,
     "tag-35",
     FixedLength(2),
     Counted(LineLayout::TextFirst, "  ?35?"),
     {declared::kUndecoded}},
    {0x3B, "tag-3b", FixedLength(5), Plain(" ?3B?"), {declared::kUndecoded}},
    {0x3D, "tag-3d", FixedLength(19), Plain(" ?3D?"), {declared::kUndecoded}},
    {0x3E,
     "location",
     FixedLength(9),
     Navigation(nav::DecodeLocation),
     {declared::kLocation},
     StreamEffect::SetsCurrentPoint},
    {0x40,
     "short-point-40",
     FixedLength(5),
     Geometry(geometry::DecodeShortPoint),
     {declared::kShortPoint},
     StreamEffect::ReadsCurrentPoint},
    {0x41,
     "short-point-41",
     FixedLength(5),
     Geometry(geometry::DecodeShortPoint),
     {declared::kShortPoint},
     StreamEffect::ReadsCurrentPoint},
    {0x42, "tag-42", FixedLength(11), Plain(" ?42?"), {declared::kUndecoded}},
    {0x43, "tag-43", FixedLength(29), Plain(" ?43?"), {declared::kUndecoded}},
    {0x47,
     "tag-47",
     FixedLength(8),
     Counted(LineLayout::TextFirst, "  ?47?"),
     {declared::kUndecoded}},
    {0x49,
     "tag-49",
     FixedLengthShowing(32, 20),
     Counted(LineLayout::TextFirst, "  ?49?"),
     {declared::kUndecoded}},
    {0x4B,
     "tag-4b",
     FixedLength(4),
     Counted(LineLayout::TextFirst, "  ?4B?"),
     {declared::kUndecoded}},
    {0x4F, "ils", FixedLength(15), Navigation(nav::DecodeIls), {declared::kIlsRecord}},
    {0x50, "runway-50", FixedLength(35), Plain(" Runway "), {declared::kUndecoded}},
    {0x51, "tag-51", FixedLength(1), Plain("  ?51?"), {}},
    {0x53,
     "variable-53",
     kTerminatedLength,
     Counted(LineLayout::Standard, "  ?53? Variable length line"),
     {declared::kTerminated}},
    {0x5A, "tag-5a", FixedLength(10), Plain("  ?5A?"), {declared::kUndecoded}},
    {0x5B,
     "tag-5b",
     FixedLength(6),
     Counted(LineLayout::TextFirst, "  ?5B?"),
     {declared::kUndecoded}},
    {0x64,
     "tag-64",
     FixedLength(4),
     Counted(LineLayout::TextFirst, "  ?64?"),
     {declared::kUndecoded}},
    {0x75, "tag-75", FixedLength(6), Plain("  ?75?"), {declared::kUndecoded}},
    {0x79,
     "frame",
     FixedLength(1),
     Counted(LineLayout::Standard, " ?79?   P = ", counted::WriteFrame),
     {}},
    {0x82, "tag-82", FixedLength(4), Plain(" ?82?"), {declared::kUndecoded}},
    {0x84, "tag-84", FixedLength(4), Plain(" ?84?"), {declared::kUndecoded}},
    {0x86, "tag-86", FixedLength(4), Plain(" ?86?"), {declared::kUndecoded}},
    {0x8C, "tag-8c", FixedLength(4), Plain(" ?8C?"), {declared::kUndecoded}},
    {0x8E,
     "variable-8e",
     kCountByteLength,
     Counted(LineLayout::Standard, "  ?8E? Variable length line"),
     {declared::kCounted}},
    {0x91,
     "range-91",
     FixedLength(6),
     Range({true, LineLayout::TextFirst, ra::Content::FromTo, "", &ra::kRange91}),
     {declared::kSubTypeRange}},
    {0x92,
     "east-range",
     FixedLength(6),
     Range({true, LineLayout::Standard, ra::Content::FromToDelta, "", &ra::kEastRange,
            MarkKind::EastRange}),
     {declared::kEastRange}},
    {0x95,
     "range-95",
     FixedLength(6),
     Range({true, LineLayout::BytesFirst, ra::Content::Label, "  ?95?", nullptr}),
     {declared::kSubTypeOnly}},
    {0x96,
     "range-96",
     FixedLength(6),
     Range({true, LineLayout::Standard, ra::Content::FromTo, "", &ra::kRange96}),
     {declared::kSubTypeRange}},
    {0x99,
     "range-99",
     FixedLength(6),
     Range({true, LineLayout::TextFirst, ra::Content::FromTo, "", &ra::kRange99}),
     {declared::kSubTypeRange}},
    {0x9A,
     "north-range",
     FixedLength(6),
     Range({true, LineLayout::Standard, ra::Content::FromToDelta, "", &ra::kNorthRange,
            MarkKind::NorthRange}),
     {declared::kNorthRange}},
    {0x9C,
     "range-9c",
     FixedLength(6),
     Range({true, LineLayout::Standard, ra::Content::FromTo, "", &ra::kRange9C}),
     {declared::kSubTypeRange}},
    {0x9E,
     "range-9e",
     FixedLength(6),
     Range({true, LineLayout::Standard, ra::Content::FromTo, "", &ra::kRange9E}),
     {declared::kSubTypeRange}},
    {0xA0,
     "range-a0",
     FixedLength(6),
     Range({true, LineLayout::Standard, ra::Content::FromTo, "", &ra::kRangeA0}),
     {declared::kSubTypeRange}},
    {0xAC, "tag-ac", FixedLength(4), Plain(" ?AC?"), {declared::kUndecoded}},
    {0xC0, "tag-c0", FixedLength(5), Plain("  ?C0?"), {declared::kUndecoded}},
    {0xC4, "tag-c4", FixedLength(12), Plain("  ?C4?"), {declared::kUndecoded}},
    {0xD0, "runway-d0", FixedLength(35), Plain(" Runway "), {declared::kUndecoded}},
    {0xD6, "tag-d6", FixedLength(12), Plain(" ?D6?"), {declared::kUndecoded}},
    {0xF4, "tag-f4", FixedLength(6), Plain(" ?F4?"), {declared::kUndecoded}},
    {0xFF, "end-of-data", FixedLength(1), kEndOfDataFamily, {}, StreamEffect::EndOfData},
};

// Strictly ascending codes: no type byte has two rows.
constexpr bool CodesAscend() {
  // Starts at the second row, because each step compares a row with the one before it.
  for (std::size_t i = 1; i < std::size(kRecordTypes); ++i) {
    // Equality fails too, which is what rules out duplicates: 0x03 followed by 0x05 passes, but a
    // second 0x05 after the first would not.
    if (kRecordTypes[i - 1].code >= kRecordTypes[i].code) return false;
  }
  return true;
}
// Without this, a duplicate code would compile and the later row would silently replace the
// earlier one in the index, while RecordTypes would still list both.
static_assert(CodesAscend(), "the registry's rows must be in strictly ascending code order");

// A fixed length fits the record bytes, and a record shows at most the bytes it spans.
constexpr bool FixedLengthsFit() {
  for (const RecordType& type : kRecordTypes) {
    const LengthRule& rule = type.length;
    // The lengths of 0x0E, 0x53 and 0x8E depend on the record's own bytes, so there is no number
    // to test at compile time.
    if (rule.kind != LengthKind::Fixed) continue;
    // For 0x49, which spans 32 bytes and shows 20, the second test is 20 > 32 and passes. The
    // longest fixed rows, 0x50 and 0xD0, need kRecordBytes to be at least 35.
    if (rule.length > DecodeContext::kRecordBytes || rule.shown > rule.length) return false;
  }
  return true;
}
static_assert(FixedLengthsFit(), "a fixed length must fit DecodeContext::kRecordBytes");

// Type and field names go into JSON as they are.
constexpr bool NamesNeedNoEscape() {
  for (const RecordType& type : kRecordTypes) {
    // Family labels are not tested here, only the type's name and the names of its fields.
    if (!NeedsNoJsonEscape(type.name) || !FieldNamesNeedNoEscape(type.fields)) return false;
  }
  return true;
}
// A quote, backslash or control character in a name would otherwise end up unescaped in the output
// and make the JSON invalid.
static_assert(NamesNeedNoEscape(), "type and field names must need no escape in JSON");

constexpr std::array<const RecordType*, 256> IndexTypesByCode() {
  // The empty braces set all 256 entries to null, and that null is how FindRecordType reports a
  // byte of no known type.
  std::array<const RecordType*, 256> index{};
  // The loop variable must stay a reference: its address is then that of the row in kRecordTypes,
  // which lives as long as the program. A copy would leave the index pointing at a dead local.
  for (const RecordType& type : kRecordTypes) index[type.code] = &type;
  return index;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a constexpr variable
// at namespace scope would otherwise be private to this source, and the inline FindRecordType
// would fail to link elsewhere. Its value is fixed at compile time, so lookups work even during
// the start-up of other static objects.
constexpr std::array<const RecordType*, 256> kRecordTypeByCode = IndexTypesByCode();

// The span takes its size from the array, so added rows show up by themselves, and it stays valid
// for the whole run.
std::span<const RecordType> RecordTypes() {
  return kRecordTypes;
}

// The names come in the order of kFamilyNames, which is not tied to the code order of the rows.
std::span<const std::string_view> RecordFamilyNames() {
  return kFamilyNames;
}

}  // namespace terravex
