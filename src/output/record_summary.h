// The summary of a walk: for each record type met, how many records, how many bytes, the first
// and last position, and how many were not listed (in full) or cut by the end of the file.
// It counts the records a field sink sees end; batches add their files' summaries up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/field_sink.h"
#include "text/json_writer.h"

namespace terravex {

struct TypeCount {
  std::int64_t count = 0;
  std::int64_t bytes = 0;
  double first = 0;  // the position of the first record of the type
  double last = 0;   // and of the last
  std::int64_t not_listed = 0;
  std::int64_t cut = 0;
};

// The registry's name of a code's type, or "unknown" for a byte of no known type.
std::string_view RecordTypeName(std::uint8_t code);

// What structured output calls a span's kind: "record", "header" or "gap".
std::string_view SpanKindName(SpanKind kind);

// What structured output and the summary say of one record from its end.
struct RecordFacts {
  int consumed;  // the bytes it took from the file: its length, and at least one
  bool listed;   // written, with every byte it spans
  bool cut;      // it reaches past the end of the file, whose bytes there read as 0
};
RecordFacts FactsOf(const SpanEnd& end, std::int64_t file_length);

class RecordSummary : public FieldSink {
 public:
  // file_length: the length of the file walked, beyond which a record is cut.
  explicit RecordSummary(std::int64_t file_length = 0) : file_length_(file_length) {}

  void AddField(const RecordField&) override {}
  void EndSpan(const SpanEnd& end) override;
  // Adds another file's counts (the total of a batch).
  void Add(const RecordSummary& other);

  const TypeCount& type(std::uint8_t code) const { return types_[code]; }
  std::int64_t records() const { return records_; }

  // A table of aligned columns, one row per type met in code order; `title` above it.
  std::string Table(std::string_view title) const;
  // Tab-separated lines, one per type met: the label, code, name, count, bytes, first, last,
  // not listed and cut; a tab, line end or backslash of the label as \t, \n, \r or \\.
  std::string TabSeparated(std::string_view label) const;
  // The header line of the tab-separated form.
  static std::string_view TabSeparatedHeader();
  // The types met as a JSON array of objects.
  void WriteJson(JsonWriter& json) const;

 private:
  std::int64_t file_length_;
  std::int64_t records_ = 0;
  std::array<TypeCount, 256> types_{};
};

}  // namespace terravex
