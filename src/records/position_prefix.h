// Positions and their texts: the whole position a record stands at, its hexadecimal digits, and
// the prefix "###,### \      \ | " that opens every record line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "text/number.h"
#include "text/number_text.h"
#include "text/text_channel.h"

namespace terravex {

// The last position a 32-bit whole number can address.
constexpr std::int64_t kLastWholePosition = 2147483647;

// A position written as a plain number: the listing shows it in single precision, so it is
// rounded to a float (positions are held exactly, beyond the float's whole numbers too).
inline Number PositionNumber(double position) {
  return Number::single(static_cast<float>(position));
}

// Converts a position to the whole 1-based file position it addresses (nearest, ties to even).
// Throws RunFailure "Overflow" when it cannot be a 32-bit whole number.
std::int64_t WholePosition(double position);

// The opening of a record line, "###,### \      \ | " with the position and " $" + its hex; from
// 16,777,216 on that text passes its 8 characters, is written whole and moves the line right.
void WritePositionPrefix(TextChannel& channel, double position);

// The same prefixes, one after another as a walk writes them: the last one's text is kept, and
// a position a few bytes on changes only its last group of decimal digits and last two
// hexadecimal digits when neither carries.
class PositionPrefix {
 public:
  // The room a prefix is composed in: its longest text is 26 bytes.
  static constexpr std::size_t kTextRoom = 32;

  void Write(TextChannel& channel, double position);

 private:
  // Composes the prefix of a whole position below a billion into text_, and keeps it for the
  // next step when its last decimal group and hexadecimal byte are whole.
  void Compose(std::uint32_t position);
  // Under the fast path check: the kept text against the one composed afresh.
  void CheckKeptText(std::uint32_t position) const;

  // The kept text's position; none is kept while it is infinite.
  double last_ = std::numeric_limits<double>::infinity();
  std::uint32_t group_ = 0;     // the last position's last three decimal digits
  std::uint32_t low_byte_ = 0;  // and its lowest byte, the last two hexadecimal digits
  std::size_t group_end_ = 0;   // where those decimal digits end in the text
  std::size_t hex_end_ = 0;     // where the hexadecimal digits end
  std::size_t length_ = 0;
  char text_[kTextRoom] = {};
};

// The hex digits of the whole position addressed, as record lines show it after "$", at least
// `min_digits` (1 or 2) of them. Throws RunFailure "Overflow" as WholePosition does.
class PositionHex {
 public:
  explicit PositionHex(double position, int min_digits = 1);
  std::string_view text() const { return {digits_, size_}; }

 private:
  char digits_[kHexTextMax];
  std::size_t size_;
};

}  // namespace terravex
