#include "output/record_store.h"

#include "output/record_summary.h"

namespace terravex {

std::uint64_t RecordStore::Keep(std::string_view text) {
  std::uint64_t at = arena_.size();
  arena_.append(text);
  return at;
}

std::uint32_t RecordStore::NameIndex(std::string_view name) {
  auto found = name_index_.find(name);
  if (found != name_index_.end()) return found->second;
  names_.emplace_back(name);
  auto index = static_cast<std::uint32_t>(names_.size() - 1);
  name_index_.emplace(names_.back(), index);
  return index;
}

void RecordStore::AddField(const RecordField& field) {
  char room[kWrittenTextMax];
  std::string_view written = WrittenText(field, room);
  PackedField packed{NameIndex(field.name), field.value.is_text(), field.value.number(), 0, 0, 0,
                     0};
  if (packed.is_text) {
    packed.text_at = Keep(field.value.text());
    packed.text_size = static_cast<std::uint32_t>(field.value.text().size());
  }
  packed.written_at = Keep(written);
  packed.written_size = static_cast<std::uint32_t>(written.size());
  fields_.push_back(packed);
}

void RecordStore::EndSpan(const SpanEnd& end) {
  RecordFacts facts = FactsOf(end, file_length_);
  std::string_view bytes(reinterpret_cast<const char*>(end.bytes + 1),
                         static_cast<std::size_t>(facts.consumed));
  // The fields since the last span are this one's.
  std::uint32_t first_field = fields_in_last_end_;
  records_.push_back({end.position, Keep(bytes), Keep(end.text),
                      static_cast<std::uint32_t>(bytes.size()),
                      static_cast<std::uint32_t>(end.text.size()), first_field, end.kind,
                      facts.listed, facts.cut});
  fields_in_last_end_ = static_cast<std::uint32_t>(fields_.size());
}

StoredRecord RecordStore::record(std::size_t i) const {
  const Packed& p = records_[i];
  return {p.kind, p.position, std::string_view(arena_).substr(p.bytes_at, p.bytes_size),
          std::string_view(arena_).substr(p.text_at, p.text_size), p.listed, p.cut};
}

std::vector<StoredField> RecordStore::fields(std::size_t i) const {
  std::uint32_t first = records_[i].first_field;
  std::uint32_t last = i + 1 < records_.size() ? records_[i + 1].first_field
                                               : static_cast<std::uint32_t>(fields_.size());
  std::vector<StoredField> out;
  std::string_view arena(arena_);
  for (std::uint32_t k = first; k < last; ++k) {
    const PackedField& f = fields_[k];
    out.push_back({names_[f.name], f.is_text, f.number, arena.substr(f.text_at, f.text_size),
                   arena.substr(f.written_at, f.written_size)});
  }
  return out;
}

}  // namespace terravex
