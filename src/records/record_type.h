// A record type as the registry holds it: code, name, family, length rule and decoder. The walk
// applies the rule and reads the bytes before the decoder runs, so no decoder decides its length.
#pragma once

#include <cstdint>
#include <string_view>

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

struct RecordType {
  std::uint8_t code;
  std::string_view name;    // unique, as structured output and type lists show it
  std::string_view family;  // the decoder family, one of RecordFamilyNames()
  LengthRule length;
  RecordDecoder decode;
  TypeFields fields = {};  // its declared fields (declared_fields.h)
};

}  // namespace terravex
