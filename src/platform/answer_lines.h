// Answer lines cut from input read in chunks: LF or CR LF ends a line, and a last line without
// its line end is still an answer. Piped answers are read so on every platform, and the
// characters typed at a Windows console too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/run_failure.h"

namespace terravex {

// The message that ends a run whose answer is longer than any name or number can be.
inline constexpr std::string_view kAnswerTooLong = "Answer too long";

// Char is char for bytes, wchar_t for the characters of a Windows console.
template <typename Char>
class BasicAnswerLines {
 public:
  using Text = std::basic_string<Char>;
  static constexpr std::size_t kChunk = 4096;
  // The longest answer, line end aside: far beyond any name or number, yet an endless line
  // (standard input on /dev/zero) ends the run soon instead of filling memory.
  static constexpr std::size_t kLongestAnswer = 64 * 1024;

  // read(buffer, count) reads up to count characters, 0 at the end. False when the input has
  // ended with no line left; a line over kLongestAnswer throws RunFailure(kAnswerTooLong) at
  // most one chunk past it.
  template <typename Read>
  bool Next(Text& answer, Read read) {
    std::size_t line_feed;
    while ((line_feed = pending_.find(Char('\n'), searched_)) == Text::npos && !ended_) {
      searched_ = pending_.size();
      // Even with a CR as its last character, the line is longer than an answer may be.
      if (searched_ > kLongestAnswer + 1) Refuse();
      Char chunk[kChunk];
      std::size_t got = read(chunk, kChunk);
      if (got == 0) ended_ = true;
      pending_.append(chunk, got);
    }
    if (line_feed == Text::npos) {
      if (pending_.empty()) return false;
      line_feed = pending_.size();
    }
    std::size_t length = line_feed;
    if (length > 0 && pending_[length - 1] == Char('\r')) --length;
    if (length > kLongestAnswer) Refuse();
    answer.assign(pending_, 0, length);
    pending_.erase(0, line_feed + 1);
    searched_ = 0;
    return true;
  }

 private:
  [[noreturn]] void Refuse() {
    pending_.clear();
    pending_.shrink_to_fit();
    throw RunFailure(std::string(kAnswerTooLong));
  }

  Text pending_;              // read but not yet given as answers
  std::size_t searched_ = 0;  // the start of pending_ holds no line feed up to here
  bool ended_ = false;
};

using AnswerLines = BasicAnswerLines<char>;

}  // namespace terravex
