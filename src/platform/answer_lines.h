// Answer lines cut from input read in chunks: LF or CR LF ends a line, and a last line without
// its line end is still an answer. Piped answers are read so on every platform, and the
// characters typed at a Windows console too.
#pragma once

#include <cstddef>
#include <string>

namespace terravex {

// Char is char for bytes, wchar_t for the characters of a Windows console.
template <typename Char>
class BasicAnswerLines {
 public:
  using Text = std::basic_string<Char>;
  static constexpr std::size_t kChunk = 4096;

  // read(buffer, count) fills up to count characters and gives how many it read, 0 at the end
  // of the input; it throws RunFailure when the input fails. False when the input has ended
  // with no line left.
  template <typename Read>
  bool Next(Text& answer, Read read) {
    std::size_t line_feed;
    while ((line_feed = pending_.find(Char('\n'))) == Text::npos && !ended_) {
      Char chunk[kChunk];
      std::size_t got = read(chunk, kChunk);
      if (got == 0) ended_ = true;
      pending_.append(chunk, got);
    }
    if (line_feed == Text::npos) {
      if (pending_.empty()) return false;
      line_feed = pending_.size();
    }
    answer.assign(pending_, 0, line_feed);
    pending_.erase(0, line_feed + 1);
    if (!answer.empty() && answer.back() == Char('\r')) answer.pop_back();
    return true;
  }

 private:
  Text pending_;  // read but not yet given as answers
  bool ended_ = false;
};

using AnswerLines = BasicAnswerLines<char>;

}  // namespace terravex
