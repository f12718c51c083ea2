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

// A record's description from its listing text less the cuts (in order), held in `out`: each line
// without its blanks and opening "| ", the lines that keep some text joined by "\n".
std::string_view DescriptionText(std::string_view listed_text, std::span<const TextCut> cuts,
                                 std::string& out);

// The text of the record that ended last, kept by its record line while a map or a field sink
// is asked for: valid until the next record starts.
class RecordText {
 public:
  // A record line writes its bytes at most a few times, and a position prefix at most twice.
  static constexpr std::size_t kMaxCuts = 8;

  // A record's line starts: no cuts yet.
  void Start() {
    cut_count_ = 0;
    described_ = false;
  }
  void Cut(std::size_t from, std::size_t to) {
    if (cut_count_ < kMaxCuts) cuts_[cut_count_++] = {from, to};
  }
  // The record has ended: what it wrote, from before its line start.
  void Keep(std::string_view listed) { listed_.assign(listed); }

  std::string_view listed() const { return listed_; }
  // Its description, made at most once, for both the map and the field sink.
  std::string_view Description() const {
    if (!described_) {
      DescriptionText(listed_, {cuts_.data(), cut_count_}, description_);
      described_ = true;
    }
    return description_;
  }

 private:
  std::string listed_;
  // Only the first cut_count_ cuts are set: they are not cleared for every record.
  std::array<TextCut, kMaxCuts> cuts_;
  std::size_t cut_count_ = 0;
  mutable std::string description_;
  mutable bool described_ = false;
};

}  // namespace terravex
