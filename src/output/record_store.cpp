/*
 * Keeps the spans of a walk as compact entries beside the file's bytes and, for chosen spans,
 * their text and fields. AddSpan appends one entry per span, whose index then keys its cut bytes,
 * its state and its description. A Describer gathers fields as pending until their span ends, then
 * stores them under that index. Texts are held as offsets into one growing arena, since an append
 * may reallocate it: views of them from record and fields hold only until more text is kept.
 */
#include "output/record_store.h"

#include <algorithm>

#include "output/record_summary.h"

namespace terravex {

RecordStore::RecordStore(std::string file) : file_(std::move(file)) {}

std::uint64_t RecordStore::Keep(std::string_view text) {
  std::uint64_t at = arena_.size();
  arena_.append(text);
  return at;
}

std::uint32_t RecordStore::NameIndex(std::string_view name) {
  auto found = name_index_.find(name);
  if (found != name_index_.end()) return found->second;
  // The index's keys are views of the strings in names_; a deque grows at its end without moving
  // its elements, so they stay valid.
  names_.emplace_back(name);
  auto index = static_cast<std::uint32_t>(names_.size() - 1);
  name_index_.emplace(names_.back(), index);
  return index;
}

void RecordStore::AddSpan(SpanKind kind, double position, int consumed, const WalkState& state) {
  // Positions count from 1: in a file of 10 bytes a span at position 9 taking 4 has from 8, and 8
  // + 4 > 10 makes it cut, kept as two file bytes and two zeros.
  const auto from = static_cast<std::uint64_t>(position) - 1;
  const auto size = static_cast<std::uint64_t>(std::max(consumed, 1));
  const bool cut = from + size > file_.size();
  if (cut) {
    // The bytes past the end read as 0.
    std::string bytes = file_.substr(std::min<std::uint64_t>(from, file_.size()));
    bytes.resize(size, '\0');
    // The size before push_back is the index this span is about to get.
    cut_bytes_.emplace(records_.size(), std::move(bytes));
  }
  auto same = [&](const WalkState& a) {
    return a.current_point.north == state.current_point.north &&
           a.current_point.east == state.current_point.east &&
           a.description_column == state.description_column;
  };
  if (states_.empty() || !same(states_.back().second)) states_.emplace_back(records_.size(), state);
  records_.push_back(
      {static_cast<std::uint32_t>(from), static_cast<std::uint16_t>(size), kind, cut});
}

WalkState RecordStore::state(std::size_t i) const {
  // The last entry at or before i applies: with entries for records 0 and 5, record 3 gets the
  // state saved at 0.
  auto after = std::upper_bound(states_.begin(), states_.end(), i,
                                [](std::size_t k, const auto& entry) { return k < entry.first; });
  return after == states_.begin() ? WalkState{} : std::prev(after)->second;
}

void RecordStore::Describer::AddField(const RecordField& field) {
  char room[kWrittenTextMax];
  std::string_view written = WrittenText(field, room);
  RecordStore& s = store_;
  PackedField packed{field.declared,
                     s.NameIndex(field.name),
                     field.value.is_text(),
                     field.value.number(),
                     0,
                     0,
                     0,
                     0};
  if (packed.is_text) {
    packed.text_at = s.Keep(field.value.text());
    packed.text_size = static_cast<std::uint32_t>(field.value.text().size());
  }
  packed.written_at = s.Keep(written);
  packed.written_size = static_cast<std::uint32_t>(written.size());
  s.pending_.push_back(packed);
}

void RecordStore::Describer::EndSpan(const SpanEnd& end) {
  RecordStore& s = store_;
  RecordFacts facts = FactsOf(end, s.file_length());
  // Added first, so that a Describer begun at the store's size finds this span at next_ below.
  if (appending_) s.AddSpan(end.kind, end.position, facts.consumed, {});
  if (next_ < s.records_.size()) {
    // The size of fields_ is read before the pending ones are inserted, so it marks where this
    // span's fields begin.
    s.descriptions_[next_] = {s.Keep(end.text), static_cast<std::uint32_t>(end.text.size()),
                              static_cast<std::uint32_t>(s.fields_.size()),
                              static_cast<std::uint32_t>(s.pending_.size()), facts.listed};
    s.fields_.insert(s.fields_.end(), s.pending_.begin(), s.pending_.end());
  }
  s.pending_.clear();
  ++next_;
}

StoredRecord RecordStore::record(std::size_t i) const {
  StoredRecord record = span(i);
  auto described = descriptions_.find(i);
  if (described != descriptions_.end()) {
    record.text =
        std::string_view(arena_).substr(described->second.text_at, described->second.text_size);
    record.listed = described->second.listed;
  }
  return record;
}

std::vector<StoredField> RecordStore::fields(std::size_t i) const {
  std::vector<StoredField> out;
  auto described = descriptions_.find(i);
  if (described == descriptions_.end()) return out;
  std::string_view arena(arena_);
  const Description& d = described->second;
  for (std::uint32_t k = d.first_field; k < d.first_field + d.field_count; ++k) {
    const PackedField& f = fields_[k];
    out.push_back({names_[f.name], f.is_text, f.number, arena.substr(f.text_at, f.text_size),
                   arena.substr(f.written_at, f.written_size),
                   f.declared ? f.declared->unit : std::string_view()});
  }
  return out;
}

}  // namespace terravex
