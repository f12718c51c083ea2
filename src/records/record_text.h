// The text a record wrote to the listing, and its description: that text without its bytes and
// position prefixes, as the map's titles and the field sink's `text` show it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace terravex {

// A stretch of a record's listing text that its description leaves out: its bytes, or a
// position prefix, from `from` up to `to`.
struct TextCut {
  std::size_t from;
  std::size_t to;
};

// The description of a record from the listing text it wrote and the stretches to leave out (in
// order): each line without its blanks and its opening "| ", the lines that keep some text
// joined by "\n". `out` holds the text.
std::string_view DescriptionText(std::string_view listed_text, std::span<const TextCut> cuts,
                                 std::string& out);

// The text of the record that ended last, kept by its record line while a map is drawn, for the
// observers of the walk: valid until the next record starts.
struct RecordText {
  // A record line writes its bytes at most a few times, and a position prefix at most twice.
  static constexpr std::size_t kMaxCuts = 8;

  std::string listed;  // what it wrote, from before its line start
  // Only the first cut_count cuts are set: they are not cleared for every record.
  std::array<TextCut, kMaxCuts> cuts;
  std::size_t cut_count = 0;

  std::span<const TextCut> kept_cuts() const { return {cuts.data(), cut_count}; }
  std::string_view Description(std::string& out) const {
    return DescriptionText(listed, kept_cuts(), out);
  }
};

}  // namespace terravex
