#include "text/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/text_failure.h"

namespace terravex {
namespace {

// Every real starts from this many significant digits of its exact binary value.
constexpr int kStartDigits = 16;
// Significant digits of the plain text of a single and of a double.
constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 15;
// Integers keep every digit (a 64-bit whole number has at most 20).
constexpr int kWholeDigits = 20;

// Whole numbers below this have at most 16 digits, so their exact digits are already the
// starting digits and no rounding is needed.
constexpr double kWholeFastLimit = 1e16;

// Whole values below these magnitudes are written as plain digits by NumberText: 7 digits for
// a single, 15 for a double; integers keep every digit.
constexpr double kSingleWholeLimit = 1e7;
constexpr double kDoubleWholeLimit = 1e15;
constexpr double kIntegerWholeLimit = 1e18;

constexpr double PlainWholeLimit(NumberKind kind) {
  return kind == NumberKind::Single   ? kSingleWholeLimit
         : kind == NumberKind::Double ? kDoubleWholeLimit
                                      : kIntegerWholeLimit;
}

// Whole singles of eight digits (every position from ten million to 2^24 among them) round to
// seven digits and take the exponent form "d.ddddddE+07", or "1E+08" when the rounding carries.
constexpr double kSingleEightDigitLimit = 1e8;
constexpr std::int64_t kSevenDigitCarry = 10000000;

std::size_t EightDigitSingleText(std::int64_t whole, char* out) {
  char* p = out;
  *p++ = whole < 0 ? '-' : ' ';
  std::int64_t magnitude = whole < 0 ? -whole : whole;
  std::int64_t seven = magnitude / 10 + (magnitude % 10 >= 5 ? 1 : 0);
  int exponent = 7;
  if (seven == kSevenDigitCarry) {
    seven = 1;
    exponent = 8;
  }
  char digits[8] = {};
  int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, seven).ptr - digits);
  while (count > 1 && digits[count - 1] == '0') --count;
  *p++ = digits[0];
  if (count > 1) {
    *p++ = '.';
    std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
    p += count - 1;
  }
  *p++ = 'E';
  *p++ = '+';
  *p++ = '0';
  *p++ = static_cast<char>('0' + exponent);
  return static_cast<std::size_t>(p - out);
}

// True when v is a whole number of magnitude below limit (at most 2^62), given in whole.
inline bool WholeBelow(double v, double limit, std::int64_t& whole) {
  if (!(v > -limit && v < limit)) return false;
  whole = static_cast<std::int64_t>(v);
  return static_cast<double>(whole) == v;
}

// Digits asked of the first decimal expansion (after the leading digit). The correctly rounded
// 31 digits hold the exact first 17 unless rounding carried into them.
constexpr int kFirstPrecision = 30;
// A double's exact decimal expansion has at most 767 significant digits.
constexpr int kMaxExactDigits = 767;

void SetZero(DecimalDigits& d) {
  d.digits[0] = '0';
  d.count = 1;
  d.exponent = 0;
}

bool IsZero(const DecimalDigits& d) {
  return d.count == 1 && d.digits[0] == '0';
}

void DropTrailingZeros(DecimalDigits& d) {
  while (d.count > 1 && d.digits[d.count - 1] == '0') {
    --d.count;
    ++d.exponent;
  }
}

// Exact digits of a whole number, written straight from the integer.
void WholeDigits(std::uint64_t v, DecimalDigits& d) {
  std::to_chars_result r = std::to_chars(d.digits, d.digits + sizeof d.digits, v);
  d.count = static_cast<int>(r.ptr - d.digits);
  d.exponent = 0;
  DropTrailingZeros(d);
}

// Digits after the leading one in a positive double's exact decimal expansion, from its decimal
// exponent: m x 2^q (m odd, q < 0) ends at the place 10^q, a whole value at 10^0 or earlier.
int ExactPrecision(double magnitude, int decimal_exponent) {
  int binary_exponent = 0;
  double fraction = std::frexp(magnitude, &binary_exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  int q = binary_exponent - 64 + std::countr_zero(mantissa);
  return q < 0 ? decimal_exponent - q : decimal_exponent;
}

// Scientific digits of a positive finite value with `precision` digits after the leading one:
// the digits without the point go to digits, the decimal exponent is returned.
int Scientific(double magnitude, int precision, char* digits, char* buffer, std::size_t size) {
  std::to_chars_result r =
      std::to_chars(buffer, buffer + size, magnitude, std::chars_format::scientific, precision);
  const char* e = static_cast<const char*>(std::memchr(buffer, 'e', r.ptr - buffer));
  digits[0] = buffer[0];
  if (precision > 0) std::memcpy(digits + 1, buffer + 2, static_cast<std::size_t>(precision));
  int exponent = 0;
  const char* p = e + 1;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::from_chars(p, r.ptr, exponent);
  return negative ? -exponent : exponent;
}

}  // namespace

int PlainSignificantDigits(NumberKind kind) {
  switch (kind) {
    case NumberKind::Single:
      return kSingleDigits;
    case NumberKind::Double:
      return kDoubleDigits;
    default:
      return kWholeDigits;
  }
}

char ExponentLetter(NumberKind kind) {
  return kind == NumberKind::Double ? 'D' : 'E';
}

DecimalDigits SixteenDigitsByExpansion(double value) {
  DecimalDigits d;
  double magnitude = std::fabs(value);
  if (!std::isfinite(value)) throw TextFailure();
  if (magnitude == 0) {
    SetZero(d);
    return d;
  }
  d.negative = value < 0;

  // The first 17 exact digits: 16 kept, the 17th decides the rounding.
  constexpr int kNeeded = kStartDigits + 1;
  char exact[kNeeded];
  char digits[kFirstPrecision + 1];
  char buffer[64];
  int exponent = Scientific(magnitude, kFirstPrecision, digits, buffer, sizeof buffer);
  bool tail_zero = true;
  for (int i = kNeeded; i <= kFirstPrecision; ++i) tail_zero = tail_zero && digits[i] == '0';
  int precision = ExactPrecision(magnitude, exponent);
  if (tail_zero && precision > kFirstPrecision) {
    // The exact digits beyond the 17th were all nines and the rounding carried into the first
    // 17 (or they were zeros followed by more digits): ask for the whole exact expansion.
    std::array<char, kMaxExactDigits + 1> long_digits;
    std::array<char, kMaxExactDigits + 16> long_buffer;
    exponent = Scientific(magnitude, precision, long_digits.data(), long_buffer.data(),
                          long_buffer.size());
    std::memcpy(exact, long_digits.data(), kNeeded);
  } else {
    std::memcpy(exact, digits, kNeeded);
  }

  // The 17th digit decides the rounding to 16 (a carry makes 9999999999999999 one digit).
  std::memcpy(d.digits, exact, kNeeded);
  d.count = kNeeded;
  d.exponent = exponent - (kNeeded - 1);
  RoundDigitsHalfUp(d, kStartDigits);
  DropTrailingZeros(d);
  return d;
}

namespace {

// m / 2^k is exactly m x 5^k / 10^k, so when that fits in 64 bits its digits are exact; most of
// the listing's values are such (sixteenths and 256ths added to whole coordinates).
bool ShortFractionDigits(double magnitude, DecimalDigits& d) {
  std::uint64_t scaled = 0;
  int fraction_bits = 0;
  if (magnitude == 0 || !ExactDecimal(magnitude, scaled, fraction_bits)) return false;

  // At most 20 digits, of which the 17th decides the rounding to 16.
  d.count =
      static_cast<int>(std::to_chars(d.digits, d.digits + sizeof d.digits, scaled).ptr - d.digits);
  d.exponent = -fraction_bits;
  RoundDigitsHalfUp(d, kStartDigits);
  DropTrailingZeros(d);
  return true;
}

}  // namespace

DecimalDigits SixteenDigits(Number n) {
  // One result object for every path, so it is built in place and never copied.
  DecimalDigits d;
  double value = n.value;
  if (n.is_integer_kind()) value = static_cast<double>(RoundHalfEven(value));
  std::int64_t whole = 0;
  if (WholeBelow(value, kWholeFastLimit, whole)) {
    WholeDigits(static_cast<std::uint64_t>(whole < 0 ? -whole : whole), d);
    d.negative = whole < 0;
  } else if (std::isfinite(value) && ShortFractionDigits(std::fabs(value), d)) {
    d.negative = value < 0;
  } else {
    d = SixteenDigitsByExpansion(value);
  }
  return d;
}

void RoundDigitsHalfUp(DecimalDigits& d, int significant) {
  if (significant <= 0 || d.count <= significant) return;
  bool up = d.digits[significant] >= '5';
  d.exponent += d.count - significant;
  d.count = significant;
  if (up) {
    int i = significant - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits[0] = '1';
      d.count = 1;
      d.exponent += significant;
    } else {
      ++d.digits[i];
    }
  }
  DropTrailingZeros(d);
}

namespace {

char* WriteRepeated(char* out, char c, int count) {
  for (int i = 0; i < count; ++i) *out++ = c;
  return out;
}

char* WriteDigits(char* out, const char* digits, int count) {
  std::memcpy(out, digits, static_cast<std::size_t>(count));
  return out + count;
}

}  // namespace

char* WriteExponentForm(const DecimalDigits& d, char letter, char* out) {
  out = WriteDigits(out, d.digits, 1);
  if (d.count > 1) {
    *out++ = '.';
    out = WriteDigits(out, d.digits + 1, d.count - 1);
  }
  int x = d.exponent + d.count - 1;
  *out++ = letter;
  *out++ = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  if (x >= 100) *out++ = static_cast<char>('0' + x / 100);
  *out++ = static_cast<char>('0' + x / 10 % 10);
  *out++ = static_cast<char>('0' + x % 10);
  return out;
}

std::size_t NumberText(Number n, char* out) {
  // Whole values that every kind writes as plain digits skip the digit rounding: a single
  // shows up to 7 digits and a double up to 15 without rounding or exponent form.
  std::int64_t whole = 0;
  if (WholeBelow(n.value, PlainWholeLimit(n.kind), whole)) {
    out[0] = whole < 0 ? '-' : ' ';
    std::uint64_t magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
    std::to_chars_result r = std::to_chars(out + 1, out + kNumberTextMax, magnitude);
    return static_cast<std::size_t>(r.ptr - out);
  }
  if (n.kind == NumberKind::Single && WholeBelow(n.value, kSingleEightDigitLimit, whole)) {
    return EightDigitSingleText(whole, out);
  }
  DecimalDigits d = SixteenDigits(n);
  char* p = out;
  *p++ = d.negative ? '-' : ' ';
  if (n.is_integer_kind()) {
    p = WriteDigits(p, d.digits, d.count);
    p = WriteRepeated(p, '0', IsZero(d) ? 0 : d.exponent);
    return static_cast<std::size_t>(p - out);
  }
  const int precision = PlainSignificantDigits(n.kind);
  RoundDigitsHalfUp(d, precision);
  const int lead = d.count + d.exponent;  // digits before the point
  if (std::abs(d.exponent) <= precision && lead <= precision) {
    if (d.exponent >= 0) {
      p = WriteDigits(p, d.digits, d.count);
      p = WriteRepeated(p, '0', IsZero(d) ? 0 : d.exponent);
    } else if (lead >= 1) {
      p = WriteDigits(p, d.digits, lead);
      *p++ = '.';
      p = WriteDigits(p, d.digits + lead, d.count - lead);
    } else {
      *p++ = '.';
      p = WriteRepeated(p, '0', -lead);
      p = WriteDigits(p, d.digits, d.count);
    }
  } else {
    p = WriteExponentForm(d, ExponentLetter(n.kind), p);
  }
  return static_cast<std::size_t>(p - out);
}

std::size_t HexText(std::int32_t value, char* out) {
  // A value is written a byte at a time from its end.
  const auto& kPairs = kHexBytePairs;
  auto v = static_cast<std::uint32_t>(value);
  // One digit per four bits of the value, at least one.
  auto n = static_cast<std::size_t>((std::bit_width(v | 1u) + 3) / 4);
  std::size_t i = n;
  for (; i >= 2; i -= 2) {
    std::memcpy(out + i - 2, &kPairs[2 * (v & 0xFF)], 2);
    v >>= 8;
  }
  if (i == 1) out[0] = kPairs[2 * v + 1];
  return n;
}

std::size_t RoundedHexText(double x, char* out) {
  std::int64_t whole = RoundHalfEven(x);
  // Beyond the 32-bit range there is no whole number to write.
  if (whole < INT32_MIN || whole > INT32_MAX) throw TextFailure();
  std::size_t n = HexText(static_cast<std::int32_t>(whole), out);
  if (n == 1) {
    out[1] = out[0];
    out[0] = '0';
    n = 2;
  }
  return n;
}

std::int64_t RoundHalfEvenSlow(double x) {
  constexpr double kInt64Limit = 9223372036854775808.0;
  if (!(std::fabs(x) < kInt64Limit)) throw TextFailure();
  double floor = std::floor(x);
  double rest = x - floor;  // exact for every double
  auto whole = static_cast<std::int64_t>(floor);
  if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
  return whole;
}

}  // namespace terravex
