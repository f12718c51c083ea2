// The text a record wrote to the listing, and its description: that text without its bytes and
// position prefixes, as the map's titles and the field sink's `text` show it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // A record's line starts: no cuts yet.
  void Start() {
    cuts_.clear();
    described_ = false;
  }
  // As many as the record makes; the room of the most a record made stays for the next ones.
  void Cut(std::size_t from, std::size_t to) { cuts_.push_back({from, to}); }
  // The record has ended: what it wrote, from before its line start.
  void Keep(std::string_view listed) { listed_.assign(listed); }

  std::string_view listed() const { return listed_; }
  // Its description, made at most once, for both the map and the field sink.
  std::string_view Description() const {
    if (!described_) {
      DescriptionText(listed_, cuts_, description_);
      described_ = true;
    }
    return description_;
  }

 private:
  std::string listed_;
  std::vector<TextCut> cuts_;
  mutable std::string description_;
  mutable bool described_ = false;
};

}  // namespace terravex
