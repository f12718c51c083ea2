// The position forms of -s and -e: the listing's own forms beside plain numbers, and the texts
// that are no position.
#include "app/position_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace terravex {
namespace {

TEST(PositionTextTest, ReadsTheFormsTheListingWrites) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"$4A", 74},
      {"$4a", 74},
      {"0x4A", 74},
      {"0X4a", 74},
      {"4Ah", 74},
      {"4AH", 74},
      {"FFh", 255},
      {"$7FFFFFFF", 2147483647},
      {"1,234", 1234},
      {"12,345,678", 12345678},
      {"999", 999},
      {"%1,234,567", 1234567},
      {"%1234567", 1234567},
      // As copied from the listing's prefix, with the blanks of its field.
      {"     74  ", 74},
      {"  $4A ", 74},
      // Plain numbers keep the dialogue's forms.
      {"2.5", 2.5},
      {"1D2", 100},
      {"-3", -3},
      {"3e3", 3000},
      // Hexadecimal is exact beyond the whole numbers of single precision.
      {"$1000001", 16777217},
      {"16,777,217", 16777217},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    std::optional<double> value = ParsePositionText(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
  }
}

TEST(PositionTextTest, RefusesTextsThatAreNoPosition) {
  for (std::string text :
       {"",     "  ",   "$",      "0x",    "h",    "$4G",    "0x4A.5",   "4Gh",
        "$-4A", "1,23", "1,2345", ",123",  "123,", "1,,234", "1234,567", "1.5,000",
        "%",    "%-5",  "%$4A",   "%1,23", "4A",   "$ 4A",   "1 234"}) {
    SCOPED_TRACE("[" + text + "]");
    EXPECT_FALSE(ParsePositionText(text).has_value());
  }
}

// A value beyond every position is still read, so that the range check can name it as such.
TEST(PositionTextTest, LargeValuesStayLargeForTheRangeCheck) {
  EXPECT_GT(ParsePositionText("$FFFFFFFFFFFFFFFFFFFF").value(), 1e20);
  EXPECT_EQ(ParsePositionText("2,147,483,648").value(), 2147483648.0);
}

}  // namespace
}  // namespace terravex
