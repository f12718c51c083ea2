// A record's fields declared once: each field's name, bytes, encoding, unit and meaning, and
// whether the record stores it or it is derived from stored fields. The decoders read their
// values through these declarations, structured output reports them, the schema and the field
// table of doc/records.md are made from them, and edits by field encode them back into bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/json_writer.h"
#include "text/number.h"
#include "text/print_template.h"

namespace terravex {

enum class SceneryKind : std::uint8_t;

// How a field's bytes hold its value. Words are low byte first, as the records store them.
enum class Encoding : std::uint8_t {
  Byte,            // one byte, 0 to 255, times the field's factor
  Word,            // an unsigned word, 0 to 65535, times the factor over the divisor
  SignedWord,      // a two's-complement word, -32768 to 32767
  Coordinate,      // a coordinate word: 1..49151 are 16384..65534, 49152..65535 are 0..16383
  FineCoordinate,  // a fraction word over 65535, then a coordinate word (four bytes)
  LineOffset,      // sixteenths in sign and magnitude: the fraction byte, then the whole byte
  OffsetWord,      // a ones'-complement word (0xFFFF is 0, 0x8000 is -32767)
  ScaledOffset,    // an offset word over 16 in SCN files and over 256 in SC1 files
  FrequencyMhz,    // two BCD bytes, the digits after the point first: 1HH.LL MHz
  FrequencyKhz,    // two BCD bytes, the last two digits first: HHLL kHz
  Colour,          // a colour index, by its name
  Table,           // a byte named by the field's table; a byte the table lacks is its number
  Characters,      // text bytes, each one character
  Bytes,           // bytes of unknown meaning, in hexadecimal
  Derived,         // a number computed from other fields, not stored
  DerivedName,     // a name computed from other fields, not stored
};

// What a field holds, as structured output types it.
enum class ValueKind : std::uint8_t { Integer, Real, Text, Name };

// A byte value of a table field and its name.
struct TableEntry {
  std::uint8_t byte;
  std::string_view name;
};

// What a decode of a field sees: the record's bytes (numbered from 1), its length, the file's
// kind and the current point before the record.
struct FieldInput {
  const std::uint8_t* bytes;
  int length;
  SceneryKind kind;
  float north;  // the current point
  float east;
  std::uint8_t byte(int k) const { return bytes[k]; }
};

// The values a plausible record holds in a field, from low to high: in steps of `step`, or
// any the encoding holds between them when the step is 0. The scenery generator draws from it.
struct ValueRange {
  double low = 0;
  double high = 0;
  double step = 0;
  constexpr bool given() const { return high > low || step > 0; }
};

struct FieldDecl;
using DeriveValue = TemplateValue (*)(const FieldInput& in);

struct FieldDecl {
  std::string_view name;
  int offset;  // the first byte, 1-based; 0 for a derived field
  int width;   // its bytes; 0 for every byte to the record's end
  Encoding encoding;
  NumberKind held;  // the precision a number is held in
  std::string_view unit;
  std::string_view meaning;
  double factor = 1;   // Byte, Word: the value is the stored number times this ...
  double divisor = 1;  // ... over this
  std::span<const TableEntry> table = {};
  std::string_view derived_from = "";  // Derived: the stored fields (or context) it comes from
  DeriveValue derive = nullptr;
  ValueRange plausible = {};  // stored: the values a plausible record holds; none: any

  bool stored() const { return encoding != Encoding::Derived && encoding != Encoding::DerivedName; }
};

// A set of fields chosen by the value of one byte (the sub-type of record 25, say).
struct FieldVariant {
  std::uint8_t value;
  std::string_view when;  // what that value means, for the field table
  std::span<const FieldDecl> fields;
};

// The fields of a record type: those every record has, then those of the variant its selector
// byte chooses, or the fields for any other value.
struct TypeFields {
  std::span<const FieldDecl> fields = {};
  int selector = 0;  // the byte choosing a variant; 0 for a type without variants
  std::span<const FieldVariant> variants = {};
  std::span<const FieldDecl> otherwise = {};
};

// The fields a record with these bytes has, in order: the common ones, then its variant's.
template <typename Visit>
void ForEachField(const TypeFields& type, const FieldInput& in, Visit&& visit) {
  for (const FieldDecl& field : type.fields) visit(field);
  if (type.selector == 0) return;
  for (const FieldVariant& variant : type.variants) {
    if (in.byte(type.selector) == variant.value) {
      for (const FieldDecl& field : variant.fields) visit(field);
      return;
    }
  }
  for (const FieldDecl& field : type.otherwise) visit(field);
}

// What the meaning of a field whose meaning is not known begins with (`byte_3`, `content`...).
inline constexpr std::string_view kMeaningNotKnown = "not known";

// Whether the field's meaning is known: false for bytes kept under a neutral name only.
inline bool MeaningKnown(const FieldDecl& field) {
  return !field.meaning.starts_with(kMeaningNotKnown);
}

// Whether every field name of the type needs no escape in JSON, which writes them as they are.
constexpr bool FieldNamesNeedNoEscape(const TypeFields& type) {
  auto plain = [](std::span<const FieldDecl> fields) {
    for (const FieldDecl& field : fields) {
      if (!NeedsNoJsonEscape(field.name)) return false;
    }
    return true;
  };
  if (!plain(type.fields) || !plain(type.otherwise)) return false;
  for (const FieldVariant& variant : type.variants) {
    if (!plain(variant.fields)) return false;
  }
  return true;
}

// The kind of value a field holds in structured output.
ValueKind KindOfValue(const FieldDecl& field);
// The encoding's name, as the field table shows it.
std::string_view EncodingName(Encoding encoding);

// The field's value read from the record; composed texts are kept in `room`.
TemplateValue ReadField(const FieldDecl& field, const FieldInput& in, std::string& room);
// A numeric field's value; faster than ReadField, for the decoders.
Number ReadNumber(const FieldDecl& field, const FieldInput& in);

// A value given for a field: a number or a text, as JSON or a command line gives it.
struct FieldEdit {
  bool is_text = false;
  double number = 0;
  std::string text;
};

// Writes the value into the stored field's bytes (1-based, record length `length`), keeping
// them as they are when they already read as the value. Gives the reason when the encoding
// cannot hold the value (out of range, finer than its step, a name not in its table).
std::optional<std::string> EncodeField(const FieldDecl& field, const FieldEdit& value,
                                       std::uint8_t* bytes, int length, SceneryKind kind);

// Writes the value the field's encoding holds nearest to `v` into its bytes; gives the reason
// when `v` is beyond what they hold. For the scenery generator, which draws from a range.
std::optional<std::string> EncodeNearest(const FieldDecl& field, double v, std::uint8_t* bytes,
                                         SceneryKind kind);

// Whether the read value is the given one (numbers exactly, texts as they are).
bool SameValue(const TemplateValue& read, const FieldEdit& value);

}  // namespace terravex
