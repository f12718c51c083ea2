// Record framing: reading a record's bytes, positions and their texts, and the position prefix
// that opens every record line; the record-line writer (record_line.h) builds on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/decode_context.h"
#include "text/number.h"
#include "text/number_text.h"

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

// Reads the byte that a position addresses into record byte k. Throws RunFailure "Bad record
// number" for a position below 1 and "Overflow" beyond the 32-bit positions.
void ReadRecordByteSlow(DecodeContext& ctx, double position, int k);
inline void ReadRecordByte(DecodeContext& ctx, double position, int k) {
  // The usual position, a whole one within the 32-bit positions, needs no rounding or checks.
  if (position >= 1 && position <= static_cast<double>(kLastWholePosition)) {
    auto whole = static_cast<std::int64_t>(position);
    if (static_cast<double>(whole) == position) {
      ctx.record_bytes[static_cast<std::size_t>(k)] = ctx.scenery.ReadByte(whole);
      return;
    }
  }
  ReadRecordByteSlow(ctx, position, k);
}

// Reads the n bytes at position, position + 1, ... into record bytes 1..n. A byte beyond the
// end of the file reads as 0.
void ReadRecordTail(DecodeContext& ctx, int n);

// The opening of a record line, "###,### \      \ | " with the position and " $" + its hex; from
// 16,777,216 on that text passes its 8 characters, is written whole and moves the line right.
void WritePositionPrefix(TextChannel& channel, double position);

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
