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

constexpr std::string_view kPlainTagged = "plain-tagged";
constexpr std::string_view kCounted = "counted";
constexpr std::string_view kRangeArea = "range-area";
constexpr std::string_view kNavigationAids = "navigation-aids";
constexpr std::string_view kRunwaySection = "runway-section";
constexpr std::string_view kGeometry = "geometry";
constexpr std::string_view kEndOfData = "end-of-data";

constexpr std::string_view kFamilyNames[] = {kPlainTagged,   kCounted,  kRangeArea, kNavigationAids,
                                             kRunwaySection, kGeometry, kEndOfData};

constexpr RecordType kRecordTypes[] = {
    {0x00, "area-range", kRangeArea, FixedLength(6), range_area::Decode, {declared::kAreaRange}},
    {0x01, "triple-01", kRangeArea, FixedLength(7), range_area::Decode, {declared::kSignedTriple}},
    {0x02, "triple-02", kRangeArea, FixedLength(7), range_area::Decode, {declared::kSignedTriple}},
    {0x03, "runway", kRunwaySection, FixedLength(6), runway_section::Decode, {declared::kRunway}},
    {0x05, "ndb", kNavigationAids, FixedLength(11), nav::DecodeBeacon, {declared::kBeacon}},
    {0x06, "tag-06", kCounted, FixedLength(4), counted::Decode, {declared::kUndecoded}},
    {0x0B,
     "time-of-day",
     kRunwaySection,
     FixedLength(3),
     runway_section::Decode,
     {declared::kTimeOfDay}},
    {0x0C, "tag-0c", kCounted, FixedLength(6), counted::Decode, {declared::kUndecoded}},
    {0x0E, "variable-0e", kCounted, kCountByteLength, counted::Decode, {declared::kCounted}},
    {0x0F, "tag-0f", kPlainTagged, FixedLength(6), plain_tagged::Decode, {declared::kUndecoded}},
    {0x10, "tag-10", kPlainTagged, FixedLength(5), plain_tagged::Decode, {declared::kUndecoded}},
    {0x12,
     "line-colour",
     kRunwaySection,
     FixedLength(2),
     runway_section::Decode,
     {declared::kLineColour}},
    {0x13, "tag-13", kPlainTagged, FixedLength(13), plain_tagged::Decode, {declared::kUndecoded}},
    {0x14, "tag-14", kCounted, FixedLength(10), counted::Decode, {declared::kUndecoded}},
    {0x16, "tag-16", kPlainTagged, FixedLength(9), plain_tagged::Decode, {declared::kUndecoded}},
    {0x18, "tag-18", kPlainTagged, FixedLength(3), plain_tagged::Decode, {declared::kUndecoded}},
    {0x19, "section-19", kRunwaySection, FixedLength(1), runway_section::Decode},
    {0x1A, "colour", kRunwaySection, FixedLength(5), runway_section::Decode,
     declared::kColourFields},
    {0x1B, "block-1b", kPlainTagged, FixedLength(1), plain_tagged::Decode},
    {0x1C, "block-end-1c", kPlainTagged, FixedLength(1), plain_tagged::Decode},
    {0x1D, "vor-ils", kNavigationAids, FixedLength(11), nav::DecodeStation, {declared::kStation}},
    {0x1E, "frequency", kPlainTagged, FixedLength(6), plain_tagged::Decode, {declared::kUndecoded}},
    {0x1F, "tag-1f", kPlainTagged, FixedLength(3), plain_tagged::Decode, {declared::kUndecoded}},
    {0x20,
     "section-20",
     kRunwaySection,
     FixedLength(3),
     runway_section::Decode,
     {declared::kSectionBytes}},
    {0x21,
     "section-21",
     kRunwaySection,
     FixedLength(3),
     runway_section::Decode,
     {declared::kSectionBytes}},
    {0x22,
     "section-22",
     kRunwaySection,
     FixedLength(3),
     runway_section::Decode,
     {declared::kSectionBytes}},
    {0x23,
     "section-23",
     kRunwaySection,
     FixedLength(7),
     runway_section::Decode,
     {declared::kSection23}},
    {0x24, "point", kGeometry, FixedLength(14), geometry::DecodePoint, {declared::kPoint}},
    {0x25, "approach-item", kNavigationAids, FixedLength(5), nav::DecodeApproachItem,
     declared::kApproachItemFields},
    {0x26, "tag-26", kPlainTagged, FixedLength(11), plain_tagged::Decode, {declared::kUndecoded}},
    {0x27, "tag-27", kPlainTagged, FixedLength(8), plain_tagged::Decode, {declared::kUndecoded}},
    {0x28, "tag-28", kPlainTagged, FixedLength(8), plain_tagged::Decode, {declared::kUndecoded}},
    {0x29, "block-end-29", kPlainTagged, FixedLength(1), plain_tagged::Decode},
    {0x2A, "line", kGeometry, FixedLength(14), geometry::DecodeLine, {declared::kLine}},
    {0x2B, "tag-2b", kPlainTagged, FixedLength(14), plain_tagged::Decode, {declared::kUndecoded}},
    {0x2E, "tag-2e", kPlainTagged, FixedLength(3), plain_tagged::Decode, {declared::kUndecoded}},
    {0x2F, "block-2f", kPlainTagged, FixedLength(1), plain_tagged::Decode},
    {0x31,
     "offset-point",
     kGeometry,
     FixedLength(8),
     geometry::DecodeOffsetPoint,
     {declared::kOffsetPoint}},
    {0x32, "tag-32", kPlainTagged, FixedLength(2), plain_tagged::Decode, {declared::kUndecoded}},
    {0x33, "tag-33", kPlainTagged, FixedLength(2), plain_tagged::Decode, {declared::kUndecoded}},
    {0x35, "tag-35", kCounted, FixedLength(2), counted::Decode, {declared::kUndecoded}},
    {0x3B, "tag-3b", kPlainTagged, FixedLength(5), plain_tagged::Decode, {declared::kUndecoded}},
    {0x3D, "tag-3d", kPlainTagged, FixedLength(19), plain_tagged::Decode, {declared::kUndecoded}},
    {0x3E, "location", kNavigationAids, FixedLength(9), nav::DecodeLocation, {declared::kLocation}},
    {0x40,
     "short-point-40",
     kGeometry,
     FixedLength(5),
     geometry::DecodeShortPoint,
     {declared::kShortPoint}},
    {0x41,
     "short-point-41",
     kGeometry,
     FixedLength(5),
     geometry::DecodeShortPoint,
     {declared::kShortPoint}},
    {0x42, "tag-42", kPlainTagged, FixedLength(11), plain_tagged::Decode, {declared::kUndecoded}},
    {0x43, "tag-43", kPlainTagged, FixedLength(29), plain_tagged::Decode, {declared::kUndecoded}},
    {0x47, "tag-47", kCounted, FixedLength(8), counted::Decode, {declared::kUndecoded}},
    {0x49, "tag-49", kCounted, FixedLengthShowing(32, 20), counted::Decode, {declared::kUndecoded}},
    {0x4B, "tag-4b", kCounted, FixedLength(4), counted::Decode, {declared::kUndecoded}},
    {0x4F, "ils", kNavigationAids, FixedLength(15), nav::DecodeIls, {declared::kIlsRecord}},
    {0x50,
     "runway-50",
     kPlainTagged,
     FixedLength(35),
     plain_tagged::Decode,
     {declared::kUndecoded}},
    {0x51, "tag-51", kPlainTagged, FixedLength(1), plain_tagged::Decode},
    {0x53, "variable-53", kCounted, kTerminatedLength, counted::Decode, {declared::kTerminated}},
    {0x5A, "tag-5a", kPlainTagged, FixedLength(10), plain_tagged::Decode, {declared::kUndecoded}},
    {0x5B, "tag-5b", kCounted, FixedLength(6), counted::Decode, {declared::kUndecoded}},
    {0x64, "tag-64", kCounted, FixedLength(4), counted::Decode, {declared::kUndecoded}},
    {0x75, "tag-75", kPlainTagged, FixedLength(6), plain_tagged::Decode, {declared::kUndecoded}},
    {0x79, "frame", kCounted, FixedLength(1), counted::Decode},
    {0x82, "tag-82", kPlainTagged, FixedLength(4), plain_tagged::Decode, {declared::kUndecoded}},
    {0x84, "tag-84", kPlainTagged, FixedLength(4), plain_tagged::Decode, {declared::kUndecoded}},
    {0x86, "tag-86", kPlainTagged, FixedLength(4), plain_tagged::Decode, {declared::kUndecoded}},
    {0x8C, "tag-8c", kPlainTagged, FixedLength(4), plain_tagged::Decode, {declared::kUndecoded}},
    {0x8E, "variable-8e", kCounted, kCountByteLength, counted::Decode, {declared::kCounted}},
    {0x91, "range-91", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeRange}},
    {0x92, "east-range", kRangeArea, FixedLength(6), range_area::Decode, {declared::kEastRange}},
    {0x95, "range-95", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeOnly}},
    {0x96, "range-96", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeRange}},
    {0x99, "range-99", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeRange}},
    {0x9A, "north-range", kRangeArea, FixedLength(6), range_area::Decode, {declared::kNorthRange}},
    {0x9C, "range-9c", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeRange}},
    {0x9E, "range-9e", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeRange}},
    {0xA0, "range-a0", kRangeArea, FixedLength(6), range_area::Decode, {declared::kSubTypeRange}},
    {0xAC, "tag-ac", kPlainTagged, FixedLength(4), plain_tagged::Decode, {declared::kUndecoded}},
    {0xC0, "tag-c0", kPlainTagged, FixedLength(5), plain_tagged::Decode, {declared::kUndecoded}},
    {0xC4, "tag-c4", kPlainTagged, FixedLength(12), plain_tagged::Decode, {declared::kUndecoded}},
    {0xD0,
     "runway-d0",
     kPlainTagged,
     FixedLength(35),
     plain_tagged::Decode,
     {declared::kUndecoded}},
    {0xD6, "tag-d6", kPlainTagged, FixedLength(12), plain_tagged::Decode, {declared::kUndecoded}},
    {0xF4, "tag-f4", kPlainTagged, FixedLength(6), plain_tagged::Decode, {declared::kUndecoded}},
    {0xFF, "end-of-data", kEndOfData, FixedLength(1), end_of_data::Decode},
};

// Strictly ascending codes: no type byte has two rows.
constexpr bool CodesAscend() {
  for (std::size_t i = 1; i < std::size(kRecordTypes); ++i) {
    if (kRecordTypes[i - 1].code >= kRecordTypes[i].code) return false;
  }
  return true;
}
static_assert(CodesAscend(), "the registry's rows must be in strictly ascending code order");

// A fixed length fits the record bytes, and a record shows at most the bytes it spans.
constexpr bool FixedLengthsFit() {
  for (const RecordType& type : kRecordTypes) {
    const LengthRule& rule = type.length;
    if (rule.kind != LengthKind::Fixed) continue;
    if (rule.length > DecodeContext::kRecordBytes || rule.shown > rule.length) return false;
  }
  return true;
}
static_assert(FixedLengthsFit(), "a fixed length must fit DecodeContext::kRecordBytes");

constexpr std::array<const RecordType*, 256> IndexTypesByCode() {
  std::array<const RecordType*, 256> index{};
  for (const RecordType& type : kRecordTypes) index[type.code] = &type;
  return index;
}

}  // namespace

constexpr std::array<const RecordType*, 256> kRecordTypeByCode = IndexTypesByCode();

namespace {

// A family that finds its row of details by code has one for exactly its types. Families, not
// decoders, are compared: the sanitizer build cannot compare function addresses at compile time.
template <typename Row, std::size_t N>
constexpr bool DetailsMatchTypes(const Row (&details)[N], std::string_view family) {
  std::size_t types = 0;
  for (const RecordType& type : kRecordTypes) types += type.family == family ? 1 : 0;
  if (types != N) return false;
  for (const Row& row : details) {
    const RecordType* type = kRecordTypeByCode[row.code];
    if (type == nullptr || type->family != family) return false;
  }
  return true;
}
static_assert(DetailsMatchTypes(plain_tagged::kPlainRecords, kPlainTagged));
static_assert(DetailsMatchTypes(counted::kCountedRecords, kCounted));
static_assert(DetailsMatchTypes(range_area::kRangeRecords, kRangeArea));
static_assert(DetailsMatchTypes(runway_section::kRecords, kRunwaySection));

}  // namespace

std::span<const RecordType> RecordTypes() {
  return kRecordTypes;
}

std::span<const std::string_view> RecordFamilyNames() {
  return kFamilyNames;
}

}  // namespace terravex
