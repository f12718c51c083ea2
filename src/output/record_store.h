// Every span a walk ends, kept for comparing two files: its kind, position, bytes, text and
// fields, packed in a few arenas so that memory grows with the records and not with each one.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/field_sink.h"
#include "text/number.h"

namespace terravex {

// One field as a record reported it: its name, its value (a number, or a text) and the text the
// listing writes for it.
struct StoredField {
  std::string_view name;
  bool is_text;
  Number number;          // a number field's value
  std::string_view text;  // a text field's whole value
  std::string_view written;  // as the listing writes it
};

// A span of the walk as kept.
struct StoredRecord {
  SpanKind kind;
  double position;
  std::string_view bytes;  // every byte it took from the file, at least one
  std::string_view text;   // its description (field_sink.h), lines joined by "\n"
  bool listed;
  bool cut;  // it reaches past the end of the file, whose bytes there read as 0
  std::uint8_t code() const { return static_cast<std::uint8_t>(bytes.front()); }
};

class RecordStore : public FieldSink {
 public:
  // file_length: the file's length, which no record's bytes reach beyond.
  explicit RecordStore(std::int64_t file_length) : file_length_(file_length) {}

  void AddField(const RecordField& field) override;
  void EndSpan(const SpanEnd& end) override;

  std::size_t size() const { return records_.size(); }
  StoredRecord record(std::size_t i) const;
  std::vector<StoredField> fields(std::size_t i) const;
  std::int64_t file_length() const { return file_length_; }

 private:
  struct Packed {
    double position;
    std::uint64_t bytes_at;
    std::uint64_t text_at;
    std::uint32_t bytes_size;
    std::uint32_t text_size;
    std::uint32_t first_field;
    SpanKind kind;
    bool listed;
    bool cut;
  };
  struct PackedField {
    std::uint32_t name;
    bool is_text;
    Number number;
    std::uint64_t text_at;
    std::uint32_t text_size;
    std::uint64_t written_at;
    std::uint32_t written_size;
  };
  std::uint64_t Keep(std::string_view text);
  std::uint32_t NameIndex(std::string_view name);

  std::int64_t file_length_;
  std::vector<Packed> records_;
  std::vector<PackedField> fields_;
  std::uint32_t fields_in_last_end_ = 0;
  std::string arena_;
  std::deque<std::string> names_;
  std::unordered_map<std::string_view, std::uint32_t> name_index_;
};

}  // namespace terravex
