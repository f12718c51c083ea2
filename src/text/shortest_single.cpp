#include "text/shortest_single.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace terravex {
namespace {

constexpr int kMantissaBits = 23;
constexpr std::uint32_t kImpliedBit = std::uint32_t{1} << kMantissaBits;
constexpr int kExponentBias = 127 + kMantissaBits;  // value = M x 2^(biased - 150)
constexpr int kFewestFractionBits = 1;              // fewer: the single is whole
constexpr int kMostFractionBits = 27;               // more: below 1/16
// A shortest text of a single has at most nine significant digits; from 1/16 on that is at most
// ten decimals, and the eleventh is kept in reserve. (2^26 + 2) x 10^11 stays below 2^64.
constexpr int kMostDecimals = 11;
constexpr std::array<std::uint64_t, kMostDecimals + 1> kPowersOfTen = [] {
  std::array<std::uint64_t, kMostDecimals + 1> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// The digits of n, at least `width` of them (zeros in front), written before `end`.
char* DigitsBefore(char* end, std::uint64_t n, int width) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
    --width;
  } while (n != 0 || width > 0);
  return end;
}

}  // namespace

std::size_t QuickShortestSingle(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> kMantissaBits) & 0xFF);
  const std::uint32_t fraction = bits & (kImpliedBit - 1);
  const int shift = kExponentBias - biased;  // value = M / 2^shift
  if (shift < kFewestFractionBits || shift > kMostFractionBits) return 0;
  const std::uint64_t m = kImpliedBit | fraction;
  if ((m & ((std::uint64_t{1} << shift) - 1)) == 0) return 0;  // whole

  // The values that read back to this single lie from its lower to its upper half-way point; in
  // units of 2^-(shift + 2). Below a power of two the gap is half as wide. An even mantissa
  // reads back from its half-way points too.
  const int units = shift + 2;
  const std::uint64_t unit_mask = (std::uint64_t{1} << units) - 1;
  const std::uint64_t middle = 4 * m;
  const std::uint64_t upper = middle + 2;
  const std::uint64_t lower = fraction == 0 ? middle - 1 : middle - 2;
  const bool ends_read_back = (m & 1) == 0;

  for (int decimals = 1; decimals <= kMostDecimals; ++decimals) {
    const std::uint64_t power = kPowersOfTen[static_cast<std::size_t>(decimals)];
    // The whole numbers of 10^-decimals from the lower to the upper half-way point.
    const std::uint64_t low = lower * power;
    const std::uint64_t high = upper * power;
    std::uint64_t first = (low >> units) + ((low & unit_mask) != 0 ? 1 : 0);
    std::uint64_t last = high >> units;
    if (!ends_read_back) {
      if ((low & unit_mask) == 0) ++first;
      if ((high & unit_mask) == 0) --last;
    }
    if (first > last) continue;
    // Of those, the nearest to the exact value, a tie to the even one.
    const std::uint64_t exact = middle * power;
    std::uint64_t q = exact >> units;
    const std::uint64_t rest = exact & unit_mask;
    const std::uint64_t half = std::uint64_t{1} << (units - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    if (q < first) q = first;
    if (q > last) q = last;

    char digits[kQuickSingleMax];
    char* end = digits + sizeof digits;
    char* start = DigitsBefore(end, q % power, decimals);
    *--start = '.';
    start = DigitsBefore(start, q / power, 1);
    if (negative) *--start = '-';
    const auto length = static_cast<std::size_t>(end - start);
    std::memcpy(out, start, length);
    return length;
  }
  return 0;
}

}  // namespace terravex
