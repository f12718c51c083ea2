// Decimal and hexadecimal texts of numbers, exactly as the listing writes them; the rules they
// follow are written out in doc/number-rules.md.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/number.h"

namespace terravex {

// Exact decimal digits of a value's magnitude: magnitude = digits x 10^exponent, no trailing
// zeros in digits (zero is "0" with exponent 0).
struct DecimalDigits {
  char digits[40];
  int count = 0;  // number of digits
  int exponent = 0;
  bool negative = false;  // a negative zero is not negative
};

// The starting digits of a value: 16 significant digits of a real, every digit of an integer.
// Whole numbers below 10^16 are written straight from the integer.
DecimalDigits SixteenDigits(Number n);

// The same digits, always from the decimal expansion (no fast path for whole numbers).
DecimalDigits SixteenDigitsByExpansion(double value);

// The exact decimal of a finite magnitude, scaled / 10^fraction_digits = numerator /
// 2^fraction_digits, when it fits in 64 bits (wholes below 2^63, at most 27 fraction bits).
// Inline: the listing's digit fields ask it for nearly every value they write.
inline bool ExactDecimal(double magnitude, std::uint64_t& scaled, int& fraction_digits,
                         std::uint64_t* numerator = nullptr);

// Rounds the digits to at most `significant` digits, half up (only the first dropped digit
// decides), dropping trailing zeros again. significant <= 0 is handled by the caller.
void RoundDigitsHalfUp(DecimalDigits& d, int significant);

// Significant digits of the plain text of a kind: 7 for a single, 15 for a double; integers
// keep all of theirs.
int PlainSignificantDigits(NumberKind kind);
// The letter of the exponent form: "D" for a double, "E" for the other kinds.
char ExponentLetter(NumberKind kind);

// Longest text NumberText can give, with room to spare.
constexpr std::size_t kNumberTextMax = 32;

// Plain text of a number without the trailing space; returns the length written to out (at
// most kNumberTextMax).
std::size_t NumberText(Number n, char* out);

// The exponent form of digits with the given letter; returns the end.
char* WriteExponentForm(const DecimalDigits& d, char letter, char* out);

// Most digits HexText and RoundedHexText write.
constexpr std::size_t kHexTextMax = 8;

// Hexadecimal text of a whole number; returns the length written (at most kHexTextMax).
std::size_t HexText(std::int32_t value, char* out);

// Hexadecimal text of a real rounded to whole; throws TextFailure beyond the 32-bit range.
// Returns the length written.
std::size_t RoundedHexText(double x, char* out);
// The upper-case hexadecimal digits, by value.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";
// The two digits of a byte.
constexpr void HexByteDigits(std::uint8_t byte, char out[2]) {
  out[0] = kHexDigits[byte >> 4];
  out[1] = kHexDigits[byte & 15];
}
// The two digits of every byte, by value, so that a byte's digits go out in one move.
inline constexpr std::array<char, 512> kHexBytePairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t b = 0; b < 256; ++b) HexByteDigits(static_cast<std::uint8_t>(b), &pairs[2 * b]);
  return pairs;
}();

// Rounds to the nearest whole number, ties to the even neighbour. Throws TextFailure
// beyond the 64-bit range.
std::int64_t RoundHalfEvenSlow(double x);
inline std::int64_t RoundHalfEven(double x) {
  // Whole values, by far the most common, need no rounding.
  constexpr double kFastLimit = 4611686018427387904.0;  // 2^62
  if (x > -kFastLimit && x < kFastLimit) {
    auto truncated = static_cast<std::int64_t>(x);
    if (static_cast<double>(truncated) == x) return truncated;
  }
  return RoundHalfEvenSlow(x);
}

namespace detail {

// Powers of five up to the largest that a value's fraction bits may need in 64 bits.
inline constexpr int kMaxFractionBits = 27;
inline constexpr std::array<std::uint64_t, kMaxFractionBits + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kMaxFractionBits + 1> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 5;
  }
  return powers;
}();

}  // namespace detail

inline bool ExactDecimal(double magnitude, std::uint64_t& scaled, int& fraction_digits,
                         std::uint64_t* numerator) {
  if (magnitude == 0) {
    scaled = 0;
    fraction_digits = 0;
    if (numerator) *numerator = 0;
    return true;
  }
  // A normal double is (2^52 + stored mantissa) x 2^(stored exponent - 1075).
  constexpr int kMantissaBits = 52;
  constexpr int kExponentBias = 1075;
  constexpr int kMaxWholeShift = 10;  // 2^53 x 2^10 stays below 2^63
  auto bits = std::bit_cast<std::uint64_t>(magnitude);
  auto stored_exponent = static_cast<int>(bits >> kMantissaBits);
  if (stored_exponent == 0 || stored_exponent == 2047) return false;  // subnormal, infinite
  std::uint64_t mantissa =
      (bits & ((std::uint64_t{1} << kMantissaBits) - 1)) | (std::uint64_t{1} << kMantissaBits);
  int zeros = std::countr_zero(mantissa);
  mantissa >>= zeros;
  // magnitude = mantissa / 2^fraction_bits, and m / 2^k = m x 5^k / 10^k.
  int fraction_bits = kExponentBias - stored_exponent - zeros;
  if (fraction_bits <= 0) {
    if (-fraction_bits > kMaxWholeShift) return false;
    scaled = mantissa << -fraction_bits;
    fraction_digits = 0;
    if (numerator) *numerator = scaled;
    return true;
  }
  if (fraction_bits > detail::kMaxFractionBits) return false;
  if (__builtin_mul_overflow(
          mantissa, detail::kPowersOfFive[static_cast<std::size_t>(fraction_bits)], &scaled)) {
    return false;
  }
  fraction_digits = fraction_bits;
  if (numerator) *numerator = mantissa;
  return true;
}

}  // namespace terravex
