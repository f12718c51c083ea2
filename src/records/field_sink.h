// What a record decoded, value by value: each template field and named value the record line
// writes (name, value with its kind, format: the exact value and the listing's own digits), then
// each record's or header item's end. Without a sink every report is a null-pointer test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/field_declaration.h"
#include "text/number_text.h"
#include "text/print_template.h"

namespace terravex {

// What a field holds, as structured output types it.
enum class FieldType : std::uint8_t { Number, Text };

// A value a decoder writes as a plain item (a number, or a text) under a name of its own.
struct PlainField {
  std::string_view name;
  FieldType type;
};

struct RecordField {
  std::string_view name;
  TemplateValue value;
  // The template field it filled, which gives its digits; null for a plain item.
  const PrintTemplate::Piece* format = nullptr;
  // Its declaration (bytes, encoding, unit, meaning); null for a value only the map is given.
  const FieldDecl* declared = nullptr;
};

// Room for the text WrittenText composes: a digit field is shorter than 25 characters, and
// may take its slack beyond them.
constexpr std::size_t kWrittenTextMax = 25 + kDigitFieldSlack;

// The field's text as the listing writes it, less its layout's blanks: a digit field's digits, a
// plain number's text, or a text cut to its string field's width (composed texts go in `room`).
std::string_view WrittenText(const RecordField& field, char (&room)[kWrittenTextMax]);

// What a span of the walk was: a record, an SC1 header item, or header bytes never listed.
enum class SpanKind : std::uint8_t { Record, HeaderItem, Gap };

// The end of a record or header item, as the field sink sees it (pointers valid for the call).
struct SpanEnd {
  SpanKind kind;
  double position;            // where it starts
  int length;                 // the bytes it spans; 0 still moves the walk on by one
  const std::uint8_t* bytes;  // its bytes, numbered from 1
  int shown;                  // how many of them the listing shows
  bool listed;                // false: passed over, or an unknown byte
  // Its description: the text it wrote without its bytes and position prefixes, each line
  // without its blanks and its opening "| ", the lines that keep some text joined by "\n".
  std::string_view text;
};

class FieldSink {
 public:
  virtual ~FieldSink() = default;
  // A field of the record being decoded (its texts last only for the call).
  virtual void AddField(const RecordField& field) = 0;
  // After each record and header item.
  virtual void EndSpan(const SpanEnd& end) = 0;
};

}  // namespace terravex
