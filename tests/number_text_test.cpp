// Plain number texts, the exact starting digits of reals, and the hexadecimal texts.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "testkit/text_of.h"
#include "text/text_failure.h"

namespace terravex {
namespace {

using testkit::HexTextOf;
using testkit::NumberTextOf;
using testkit::RoundedHexTextOf;

struct TextCase {
  Number number;
  const char* text;
};

void ExpectTexts(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(NumberTextOf(c.number), c.text) << "value " << c.number.value;
  }
}

TEST(NumberTextTest, IntegersHaveASignPositionAndNoLeadingZeros) {
  ExpectTexts({
      {Number::whole(1234), " 1234"},
      {Number::int16(0), " 0"},
      {Number::int16(-7), "-7"},
      {Number::int16(-32768), "-32768"},
      {Number::whole(1000), " 1000"},  // trailing zeros of a whole number stay
      {Number::whole(-2147483648LL), "-2147483648"},
      {Number::whole(65535), " 65535"},
  });
}

TEST(NumberTextTest, WorkedExamplesOfRealNumbers) {
  ExpectTexts({
      {Number::single(12.5f), " 12.5"},
      {Number::single(100.0f), " 100"},
      {Number::single(0.05f), " .05"},
      {Number::single(1234567.5f), " 1234568"},
      {Number::single(12345678.0f), " 1.234568E+07"},
      {Number::single(0.0000001f), " .0000001"},
      {Number::single(0.00000001f), " 1E-08"},
      {Number::real(1.0 / 3.0), " .333333333333333"},
      {Number::real(1e20), " 1D+20"},
  });
}

TEST(NumberTextTest, FixedOrExponentForm) {
  ExpectTexts({
      // Positions of ten million and more written as singles need the exponent form.
      {Number::single(9999999.0f), " 9999999"},
      {Number::single(10000000.0f), " 1E+07"},
      {Number::single(-12345678.0f), "-1.234568E+07"},
      {Number::real(123456789012345.0), " 123456789012345"},
      {Number::real(1234567890123456.0), " 1.23456789012346D+15"},
      {Number::real(1e-15), " .000000000000001"},
      {Number::real(1e-16), " 1D-16"},
      {Number::real(1.5e-16), " 1.5D-16"},
      {Number::single(-0.125f), "-.125"},
      {Number::single(0.1f), " .1"},
      {Number::real(0.1), " .1"},
      // Three exponent digits from 100 on.
      {Number::real(1e-100), " 1D-100"},
      {Number::real(1.5e300), " 1.5D+300"},
      {Number::single(3.4e38f), " 3.4E+38"},
  });
}

TEST(NumberTextTest, NegativeZeroIsZero) {
  ExpectTexts({
      {Number::single(-0.0f), " 0"},
      {Number::real(-0.0), " 0"},
      {Number::single(0.0f), " 0"},
  });
}

// Cases where rounding ties to even, rounding twice, or starting from 17 printed digits in
// place of the exact binary value gives other digits.
TEST(NumberTextTest, RoundsHalfUpFromTheExactValue) {
  ExpectTexts({
      // 1234568.5 is exact in single precision: a half rounds up, not to the even 1234568.
      {Number::single(1234568.5f), " 1234569"},
      {Number::single(-1234568.5f), "-1234569"},
      // 16 digits half up give 1234567890123457, then 15 digits 123456789012346.
      {Number::real(1234567890123456.5), " 1.23456789012346D+15"},
      // 16 digits half up give 3063466551548155, whose 15 digits round up again; ties to even
      // would keep ...154 and then ...815.
      {Number::real(3063466551548154.5), " 3.06346655154816D+15"},
      // Exactly 892069.26193532044999...: 16 digits 892069.2619353204, then 15 digits. Starting
      // from the 17 printed digits 892069.26193532045 would end in ...321.
      {Number::real(892069.26193532044999301433563232421875), " 892069.26193532"},
      // 0.99999999999999988898 gives 16 nines, and 15 digits carry into a new digit.
      {Number::real(0.99999999999999988897769753748434595763683319091796875), " 1"},
  });
}

struct DigitsCase {
  double value;
  const char* digits;
  int exponent;
  bool negative;
};

void ExpectDigits(const DecimalDigits& d, const DigitsCase& c) {
  EXPECT_EQ(std::string(d.digits, static_cast<std::size_t>(d.count)), c.digits)
      << "value " << c.value;
  EXPECT_EQ(d.exponent, c.exponent) << "value " << c.value;
  EXPECT_EQ(d.negative, c.negative) << "value " << c.value;
}

TEST(SixteenDigitsTest, SixteenExactDigitsRoundedHalfUp) {
  const DigitsCase cases[] = {
      // A tie at the 17th digit rounds up (ties to even would keep ...456).
      {1234567890123456.5, "1234567890123457", 0, false},
      // 0.05 in single precision is 0.0500000007450580596923828125.
      {double(0.05f), "5000000074505806", -17, false},
      // 1234.5678 in single precision is 1234.5677490234375: a tie again.
      {double(1234.5678f), "1234567749023438", -12, false},
      // 660.61676025390625 in single precision: ties to even would give ...062.
      {660.61676025390625, "6606167602539063", -13, false},
      // The 17th digit is 4, followed by 999...: 17 printed digits would round it to 5.
      {892069.26193532044999301433563232421875, "8920692619353204", -10, false},
      {-0.1, "1", -1, true},
      {12.5, "125", -1, false},
      // 1e23 is held as 99999999999999991611392.
      {1e23, "9999999999999999", 7, false},
      // 2^40 x 10^22: a whole number with a long run of exact zeros.
      {10995116277760000000000000000000000.0, "1099511627776", 22, false},
      // The smallest double, 4.9406564584124654417...e-324.
      {5e-324, "4940656458412465", -339, false},
      {0.0, "0", 0, false},
      {-0.0, "0", 0, false},
  };
  for (const DigitsCase& c : cases) {
    ExpectDigits(SixteenDigitsByExpansion(c.value), c);
    ExpectDigits(SixteenDigits(Number::real(c.value)), c);
  }
}

TEST(SixteenDigitsTest, NonFiniteValuesEndTheRun) {
  EXPECT_THROW(SixteenDigits(Number::real(std::numeric_limits<double>::infinity())), TextFailure);
  EXPECT_THROW(SixteenDigits(Number::real(std::numeric_limits<double>::quiet_NaN())), TextFailure);
}

// Whole numbers are written straight from the integer; they must give what the expansion gives.
void ExpectFastPathAgrees(double v) {
  DecimalDigits general = SixteenDigitsByExpansion(v);
  for (Number n : {Number::whole(static_cast<std::int64_t>(v)), Number::real(v),
                   Number::single(static_cast<float>(v))}) {
    DecimalDigits expected =
        n.kind == NumberKind::Single ? SixteenDigitsByExpansion(n.value) : general;
    DecimalDigits fast = SixteenDigits(n);
    ASSERT_EQ(std::string(fast.digits, static_cast<std::size_t>(fast.count)),
              std::string(expected.digits, static_cast<std::size_t>(expected.count)))
        << "value " << n.value;
    ASSERT_EQ(fast.exponent, expected.exponent) << "value " << n.value;
    ASSERT_EQ(fast.negative, expected.negative) << "value " << n.value;
  }
}

TEST(SixteenDigitsTest, WholeNumberFastPathAgreesWithTheExpansion) {
  for (int v = 0; v <= 100000; ++v) {
    ExpectFastPathAgrees(v);
    ExpectFastPathAgrees(-v);
  }
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<std::int64_t> below_2_31(-(1LL << 31), 1LL << 31);
  for (int i = 0; i < 200000; ++i) ExpectFastPathAgrees(static_cast<double>(below_2_31(random)));
  // The edge of the fast path: 16 digits and beyond.
  for (double v : {9999999999999998.0, 1e16, 9007199254740992.0, 1e15, 123456789012345680.0}) {
    ExpectFastPathAgrees(v);
  }
}

TEST(SixteenDigitsTest, RoundDigitsHalfUp) {
  struct Case {
    const char* digits;
    int exponent;
    int significant;
    const char* rounded;
    int rounded_exponent;
  };
  const Case cases[] = {
      {"125", 0, 2, "13", 1},    // a half rounds up
      {"1249", 0, 2, "12", 2},   // only the first dropped digit decides
      {"9995", -4, 3, "1", 0},   // the carry adds a digit: 0.9995 -> 1.00
      {"1205", 0, 3, "121", 1},  // 1205 -> 1210
      {"1204", 0, 3, "12", 2},   // 1204 -> 1200, zeros dropped
      {"12", 0, 7, "12", 0},     // nothing to drop
  };
  for (const Case& c : cases) {
    DecimalDigits d;
    d.count = static_cast<int>(std::char_traits<char>::length(c.digits));
    std::char_traits<char>::copy(d.digits, c.digits, static_cast<std::size_t>(d.count));
    d.exponent = c.exponent;
    RoundDigitsHalfUp(d, c.significant);
    EXPECT_EQ(std::string(d.digits, static_cast<std::size_t>(d.count)), c.rounded) << c.digits;
    EXPECT_EQ(d.exponent, c.rounded_exponent) << c.digits;
  }
}

TEST(HexTextTest, HexTextAndRoundedHexText) {
  struct Case {
    double value;
    const char* hex_text;
    const char* hex_byte;
  };
  const Case cases[] = {
      {0, "0", "00"},
      {10, "A", "0A"},
      {255, "FF", "FF"},
      {256, "100", "100"},
      {4660, "1234", "1234"},
      {-1, "FFFFFFFF", "FFFFFFFF"},
      {2147483647, "7FFFFFFF", "7FFFFFFF"},
      {-2147483648.0, "80000000", "80000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexTextOf(static_cast<std::int32_t>(c.value)), c.hex_text) << c.value;
    EXPECT_EQ(RoundedHexTextOf(c.value), c.hex_byte) << c.value;
  }
}

TEST(HexTextTest, RoundedHexTextRoundsToNearestTiesToEven) {
  struct Case {
    double value;
    const char* hex;
  };
  const Case cases[] = {
      {0.5, "00"},    {1.5, "02"},    {2.5, "02"},    {3.5, "04"},  {254.5, "FE"},
      {255.5, "100"}, {2.4999, "02"}, {2.5001, "03"}, {-0.5, "00"}, {-1.5, "FFFFFFFE"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundedHexTextOf(c.value), c.hex) << c.value;
  EXPECT_THROW(RoundedHexTextOf(2147483647.5), TextFailure);
  EXPECT_THROW(RoundedHexTextOf(-2147483649.0), TextFailure);
}

TEST(HexTextTest, RoundHalfEven) {
  struct Case {
    double value;
    std::int64_t whole;
  };
  const Case cases[] = {{0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {-0.5, 0},
                        {-1.5, -2},
                        {-2.5, -2},
                        {0.49, 0},
                        {0.51, 1},
                        {-0.51, -1},
                        {7.0, 7},
                        {16777216.5, 16777216},
                        {16777217.5, 16777218},
                        {4503599627370495.5, 4503599627370496}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.whole) << c.value;
}

}  // namespace
}  // namespace terravex
