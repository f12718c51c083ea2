// Every span of a walk kept for comparing two files: its kind, position and bytes for all, and
// its description and fields for those the comparison shows (described in a second, short walk
// that starts at each shown run with the state the first walk saved there). Memory grows with the
// records: the file's bytes and a few numbers per record, texts only for the records shown.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/decode_context.h"
#include "records/field_declaration.h"
#include "records/field_sink.h"
#include "text/number.h"

namespace terravex {

// One field as a record reported it: its name, its value (a number, or a text) and the text the
// listing writes for it.
struct StoredField {
  std::string_view name;
  bool is_text;
  Number number;             // a number field's value
  std::string_view text;     // a text field's whole value
  std::string_view written;  // as the listing writes it
  std::string_view unit;     // its declared unit ("MHz", "ft"); empty when it has none
};

// A span of the walk as kept.
struct StoredRecord {
  SpanKind kind;
  double position;
  std::string_view bytes;  // every byte it took from the file, at least one
  std::string_view text;   // its description (field_sink.h), lines joined by "\n"; empty until
                           // described
  bool listed;
  bool cut;  // it reaches past the end of the file, whose bytes there read as 0
  std::uint8_t code() const { return static_cast<std::uint8_t>(bytes.front()); }
};

// What a record's decode takes from the records before it, saved where it starts.
struct WalkState {
  Point current_point;
  std::int64_t description_column;
};

class RecordStore {
 public:
  // The file's bytes, of which the records' bytes are views.
  explicit RecordStore(std::string file);

  // A span that starts at position and takes `consumed` bytes, with the state before it.
  void AddSpan(SpanKind kind, double position, int consumed, const WalkState& state);

  // Describes spans from `first` on in walk order, each with its text and fields as it ends; or,
  // appending, adds each span it sees and describes it (the SC1 header's items).
  class Describer : public FieldSink {
   public:
    Describer(RecordStore& store, std::size_t first, bool appending = false)
        : store_(store), next_(first), appending_(appending) {}
    void AddField(const RecordField& field) override;
    void EndSpan(const SpanEnd& end) override;
    std::size_t next() const { return next_; }

   private:
    RecordStore& store_;
    std::size_t next_;
    bool appending_;
  };

  std::size_t size() const { return records_.size(); }
  StoredRecord record(std::size_t i) const;
  // The record without its description (text empty, listed true): all that comparing needs.
  StoredRecord span(std::size_t i) const {
    const Packed& p = records_[i];
    std::string_view bytes =
        p.cut ? std::string_view(cut_bytes_.at(i)) : std::string_view(file_).substr(p.from, p.size);
    return {p.kind, static_cast<double>(p.from) + 1, bytes, {}, true, p.cut};
  }
  std::vector<StoredField> fields(std::size_t i) const;
  bool described(std::size_t i) const { return descriptions_.contains(i); }
  WalkState state(std::size_t i) const;
  std::int64_t file_length() const { return static_cast<std::int64_t>(file_.size()); }
  std::string_view bytes() const { return file_; }

 private:
  // A span in eight bytes: where its bytes start in the file (its position less one), how many.
  struct Packed {
    std::uint32_t from;
    std::uint16_t size;
    SpanKind kind;
    bool cut;
  };
  struct Description {
    std::uint64_t text_at;
    std::uint32_t text_size;
    std::uint32_t first_field;
    std::uint32_t field_count;
    bool listed;
  };
  struct PackedField {
    const FieldDecl* declared;  // null for a field without a declaration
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

  std::string file_;
  std::vector<Packed> records_;
  // The state before each record where it differs from the one before: (record, state).
  std::vector<std::pair<std::size_t, WalkState>> states_;
  std::unordered_map<std::size_t, std::string> cut_bytes_;  // the bytes of a span cut by the end
  std::unordered_map<std::size_t, Description> descriptions_;
  std::vector<PackedField> fields_;
  std::vector<PackedField> pending_;  // the fields of the span being described
  std::string arena_;
  std::deque<std::string> names_;
  std::unordered_map<std::string_view, std::uint32_t> name_index_;
};

}  // namespace terravex
