#include "records/record_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace terravex {

namespace {

constexpr std::size_t kWord = 8;
constexpr std::uint64_t kEach = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

std::uint64_t WordAt(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, kWord);
  return w;
}
// A flag in the high bit of each byte of w that is not zero, exactly for every byte.
std::uint64_t NonZeroBytes(std::uint64_t w) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return (((w & kLow7) + kLow7) | w) & kHigh;
}
// A flag for each zero byte of w, exact for the lowest (one above it may be false).
std::uint64_t ZeroBytes(std::uint64_t w) {
  return (w - kEach) & ~w & kHigh;
}

// Where the first byte for which `stops` flags a word lies in [from, end), or end: eight bytes
// at a time on a little-endian machine, one at a time otherwise and for a short tail.
template <typename Stops, typename Stop>
const char* FindFirst(const char* from, const char* end, Stops stops, Stop stop) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - from >= static_cast<std::ptrdiff_t>(kWord); from += kWord) {
      if (std::uint64_t flags = stops(WordAt(from)); flags != 0) {
        return from + std::countr_zero(flags) / kWord;
      }
    }
  }
  while (from < end && !stop(*from)) ++from;
  return from;
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}
const char* NextLineEnd(const char* from, const char* end) {
  return FindFirst(
      from, end,
      [](std::uint64_t w) { return ZeroBytes(w ^ ('\r' * kEach)) | ZeroBytes(w ^ ('\n' * kEach)); },
      IsLineEnd);
}
const char* NextNonBlank(const char* from, const char* end) {
  return FindFirst(
      from, end, [](std::uint64_t w) { return NonZeroBytes(w ^ (' ' * kEach)); },
      [](char c) { return c != ' '; });
}

// Builds a description from the kept stretches of a record's text, one stretch after another:
// each line's blanks and opening "| " are passed over, its text is copied in runs up to its
// line end, where its last blanks are taken off again.
class Describer {
 public:
  explicit Describer(std::string& out) : out_(out) { out_.clear(); }

  void Add(std::string_view kept) {
    const char* at = kept.data();
    const char* end = at + kept.size();
    while (at < end) {
      switch (state_) {
        case State::Opening:
        case State::AfterBar:
          at = NextNonBlank(at, end);
          if (at == end) break;
          if (IsLineEnd(*at)) {
            state_ = State::Opening;
            ++at;
          } else if (*at == '|' && state_ == State::Opening) {
            state_ = State::AfterBar;
            ++at;
          } else {
            if (!out_.empty()) out_ += '\n';
            state_ = State::Text;
          }
          break;
        case State::Text: {
          const char* line_end = NextLineEnd(at, end);
          out_.append(at, static_cast<std::size_t>(line_end - at));
          at = line_end;
          if (at < end) {
            EndLine();
            ++at;
          }
          break;
        }
      }
    }
  }
  void Finish() {
    if (state_ == State::Text) EndLine();
  }

 private:
  // Where a line stands: its opening blanks, the blanks after its opening "|", its text.
  enum class State : std::uint8_t { Opening, AfterBar, Text };

  void EndLine() {
    // The text started with something other than a blank, which stays.
    while (out_.back() == ' ') out_.pop_back();
    state_ = State::Opening;
  }

  std::string& out_;
  State state_ = State::Opening;
};

}  // namespace

std::string_view DescriptionText(std::string_view listed_text, std::span<const TextCut> cuts,
                                 std::string& out) {
  Describer describer(out);
  std::size_t kept_from = 0;
  for (const TextCut& cut : cuts) {
    if (cut.from > kept_from) describer.Add(listed_text.substr(kept_from, cut.from - kept_from));
    kept_from = std::max(kept_from, cut.to);
  }
  if (kept_from < listed_text.size()) describer.Add(listed_text.substr(kept_from));
  describer.Finish();
  return out;
}

}  // namespace terravex
