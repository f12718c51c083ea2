// The conversions of record bytes into values and colour names.
#include "records/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace terravex {
namespace {

// A pair of zero bytes stays 0. Any other pair, read low byte first as a number n, gives n +
// 16383, less 65535 once the sum reaches 65535: BF FF (49151) gives 65534, C0 00 (49152) gives 0
// and FF FF gives 16383.
TEST(WordFromBytesTest, OffsetRule) {
  struct Case {
    std::uint8_t low, high;
    std::int32_t word;
  };
  const Case cases[] = {
      {0x00, 0x00, 0},     {0x01, 0x00, 16384},        {0xFF, 0x3F, 32766}, {0x00, 0x40, 32767},
      {0x00, 0x80, 49151}, {0xFF, 0xBF, 65534},        {0x00, 0xC0, 0},     {0x01, 0xC0, 1},
      {0xFF, 0xFF, 16383}, {0x34, 0x12, 4660 + 16383},
  };
  for (const Case& c : cases) {
    // The casts make a failure print numbers, since a stream writes a std::uint8_t as a character.
    EXPECT_EQ(WordFromBytes(c.low, c.high), c.word) << int(c.low) << "," << int(c.high);
  }
}

// The short form reads the 16 bits as signed and the long form as unsigned, so they part from 8000
// upwards: C000 is 49152 - 65536 = -16384, or plain 49152.
TEST(HexTextValueTest, ShortAndLongForms) {
  struct Case {
    const char* digits;
    double short_form, long_form;
  };
  const Case cases[] = {
      {"FFFF", -1, 65535}, {"7FFF", 32767, 32767}, {"8000", -32768, 32768}, {"0000", 0, 0},
      {"00FF", 255, 255},  {"1234", 4660, 4660},   {"C000", -16384, 49152},
  };
  for (const Case& c : cases) {
    // The value of the two bytes, high byte first, whose digits the text shows.
    std::string text = c.digits;
    // Each text must hold exactly four hex digits, as the two substr calls split it into one byte
    // each.
    auto high = static_cast<std::uint8_t>(std::stoi(text.substr(0, 2), nullptr, 16));
    auto low = static_cast<std::uint8_t>(std::stoi(text.substr(2, 2), nullptr, 16));
    EXPECT_EQ(HexTextValue(high, low, HexForm::Short), c.short_form) << c.digits;
    EXPECT_EQ(HexTextValue(high, low, HexForm::Long), c.long_form) << c.digits;
  }
}

// The first byte counts sixteens, less 256 when above 0x80; 0x80 itself stays +128. The second
// counts sixteenths and moves the value away from zero: FF 80 is -16 - 8 = -24, not -8.
TEST(FixedPointValueTest, SignAndMagnitudeInSixteenths) {
  struct Case {
    std::uint8_t first, second;
    float value;
  };
  const Case cases[] = {
      {0x01, 0x00, 16},      {0x00, 0x80, 8},         {0x80, 0x00, 2048},       {0x81, 0x00, -2032},
      {0xFF, 0x00, -16},     {0xFF, 0x80, -24},       {0x80, 0x80, 2056},       {0x81, 0x80, -2040},
      {0x00, 0x01, 0.0625f}, {0xFF, 0xFF, -31.9375f}, {0x7F, 0xFF, 2047.9375f}, {0x00, 0x00, 0},
  };
  for (const Case& c : cases) {
    // Exact comparison works because these multiples of 1/16 fit a float without rounding.
    EXPECT_EQ(FixedPointValue(c.first, c.second), c.value) << int(c.first) << "," << int(c.second);
  }
  // EXPECT_EQ can't tell -0 from 0, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(FixedPointValue(0x00, 0x00)));
}

TEST(ColourNameTest, NamedBytes) {
  struct Case {
    std::uint8_t byte;
    const char* name;
  };
  // A byte has a name when its high digit is 0 or equals its low digit.
  const Case cases[] = {
      {0x00, "Black"},
      {0x01, "Dark Green"},
      {0x11, "Dark Green"},
      {0x02, "Dark Blue"},
      {0x22, "Dark Blue"},
      {0x03, "Light Blue"},
      {0x33, "Light Blue"},
      {0x04, "Dark Yellow (Gold?)"},
      {0x44, "Dark Yellow (Gold?)"},
      {0x05, "Light Grey"},
      {0x55, "Light Grey"},
      {0x06, "Blue"},
      {0x66, "Blue"},
      {0x07, "77777"},
      {0x77, "77777"},
      {0x08, "Brown"},
      {0x88, "Brown"},
      {0x09, "Bright Yellow"},
      {0x99, "Bright Yellow"},
      {0x0A, "Dark Grey"},
      {0xAA, "Dark Grey"},
      {0x0B, "Light Green"},
      {0xBB, "Light Green"},
      {0x0C, "Red"},
      {0xCC, "Red"},
      {0x0D, "Dark Wellow (Gold)"},
      {0xDD, "Dark Wellow (Gold)"},
      {0x0E, "White"},
      {0xEE, "White"},
      {0x0F, "White"},
      {0xFF, "White"},
  };
  // Collects the bytes of the table, so that the loop below tests just the rest.
  std::set<int> named;
  for (const Case& c : cases) {
    EXPECT_EQ(ColourName(c.byte), c.name) << int(c.byte);
    named.insert(c.byte);
  }
  // Every other byte is unknown and shows its two digits.
  const char* kDigits = "0123456789ABCDEF";
  // An int counter is needed, as a std::uint8_t would wrap to 0 before reaching 256.
  for (int b = 0; b < 256; ++b) {
    if (named.count(b) != 0) continue;
    std::string expected = std::string("  ???? - ") + kDigits[b >> 4] + kDigits[b & 15];
    EXPECT_EQ(ColourName(static_cast<std::uint8_t>(b)), expected) << b;
  }
}

// Literal texts check the digit order without the arithmetic above; 0x10 is unknown though 0x01
// has a name.
TEST(ColourNameTest, UnknownBytes) {
  EXPECT_EQ(ColourName(0x10), "  ???? - 10");
  EXPECT_EQ(ColourName(0x12), "  ???? - 12");
  EXPECT_EQ(ColourName(0x70), "  ???? - 70");
  EXPECT_EQ(ColourName(0xF0), "  ???? - F0");
}

}  // namespace
}  // namespace terravex
