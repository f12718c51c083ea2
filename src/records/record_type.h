// A record type as the registry holds it: code, name, length rule, family (its decoder and the
// details that decoder reads), declared fields and what it does to the records after it. The
// walk applies the length rule and reads the bytes before the decoder runs, so no decoder
// decides its length.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "records/decoders/counted.h"
#include "records/decoders/plain_tagged.h"
#include "records/decoders/range_area.h"
#include "records/decoders/runway_section.h"
#include "records/field_declaration.h"
#include "records/record_writer.h"

namespace terravex {

enum class LengthKind : std::uint8_t {
  Fixed,       // always the rule's length
  CountByte,   // byte 2 holds the whole record's length, type and count bytes included
  Terminated,  // the bytes before the next byte 0x19 among the record's first 60
};

// How the walk finds a record's length. A record of length 0 (a count of 0, no terminator found)
// spans nothing, and the walk still moves on by one byte.
struct LengthRule {
  LengthKind kind = LengthKind::Fixed;
  int length = 0;  // Fixed: the bytes the record spans
  int shown = 0;   // Fixed: the bytes its line shows, fewer than it spans for record 49
};

constexpr LengthRule FixedLength(int length) {
  return {LengthKind::Fixed, length, length};
}
constexpr LengthRule FixedLengthShowing(int length, int shown) {
  return {LengthKind::Fixed, length, shown};
}
inline constexpr LengthRule kCountByteLength{LengthKind::CountByte};
inline constexpr LengthRule kTerminatedLength{LengthKind::Terminated};

// The details of one type that its family's decoder reads: a label, a layout, a template...;
// nothing for the families whose decoders need none.
using FamilyDetails =
    std::variant<std::monostate, plain_tagged::PlainRecord, counted::CountedRecord,
                 range_area::RangeRecord, runway_section::RunwaySectionRecord>;

// The family of a type: its name, the decoder and the details of the type it reads.
struct RecordFamily {
  std::string_view name;  // one of RecordFamilyNames()
  RecordDecoder decode;
  FamilyDetails details = {};
};

// What a record does to the records after it, besides its own line.
enum class StreamEffect : std::uint8_t {
  None,
  SetsCurrentPoint,   // its position is the current point of the records after it
  ReadsCurrentPoint,  // its coordinates are offsets from the current point
  OpensBlock,         // the lines after it stand one indent further right
  ClosesBlock,        // takes back one indent, its own line included
  EndOfData,          // it labels the end of the data (the walk goes on past it)
};

struct RecordType {
  std::uint8_t code;
  std::string_view name;  // unique, as structured output and type lists show it
  LengthRule length;
  RecordFamily family;
  TypeFields fields = {};  // its declared fields (declared_fields.h)
  StreamEffect effect = StreamEffect::None;

  // The family's details of this type, of the family's own kind.
  template <typename Details>
  const Details& details() const {
    return *std::get_if<Details>(&family.details);
  }
};

}  // namespace terravex
