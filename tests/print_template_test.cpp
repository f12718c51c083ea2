// Templates: how they are read into pieces, and the digit and string fields they are filled with.
#include "text/print_template.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/text_of.h"

namespace terravex {
namespace {

using testkit::DigitFieldText;
using testkit::FilledText;

using Piece = PrintTemplate::Piece;
using Type = PrintTemplate::Piece::Type;

std::string Filled(std::string_view text, std::initializer_list<TemplateValue> values) {
  PrintTemplate tpl(text);
  return FilledText(tpl, values);
}

TEST(PrintTemplateTest, ReadsThePositionPrefix) {
  PrintTemplate tpl("###,### \\      \\ | ");
  const std::vector<Piece>& p = tpl.pieces();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].type, Type::DigitField);
  EXPECT_EQ(p[0].positions, 7);
  EXPECT_TRUE(p[0].groups);
  EXPECT_FALSE(p[0].has_point);
  EXPECT_EQ(p[1].type, Type::Literal);
  EXPECT_EQ(p[1].literal, " ");
  EXPECT_EQ(p[2].type, Type::StringField);
  EXPECT_EQ(p[2].width, 8);
  EXPECT_EQ(p[3].literal, " | ");
  EXPECT_EQ(tpl.field_count(), 2);
}

TEST(PrintTemplateTest, ReadsFieldShapes) {
  struct Case {
    const char* text;
    int fields;
    // the first field's shape
    int positions, decimals;
    bool has_point, groups;
    const char* literal_after;  // the literal right after the first field ("" when none)
  };
  const Case cases[] = {
      {"#####.#A", 1, 5, 1, true, false, "A"},
      {"##o #####.####N", 2, 2, 0, false, false, "o "},
      {".## x", 1, 0, 2, true, false, " x"},    // a field may begin with its point
      {"####. x", 1, 4, 0, true, false, " x"},  // a point right after the '#' is the field's
      {"##, x", 1, 2, 0, false, false, ", x"},  // a comma that no '#' follows is literal text
      {"#,#,## x", 1, 6, 0, false, true, " x"},
      {"............. Point @ ##### N ##### E ....", 2, 5, 0, false, false, " N "},
      {"\\     \\ Freq \\    \\ at #####.#### N", 3, 0, 0, false, false, " Freq "},
      {"\\\\", 1, 0, 0, false, false, ""},  // a string field of width 2
  };
  for (const Case& c : cases) {
    PrintTemplate tpl(c.text);
    EXPECT_EQ(tpl.field_count(), c.fields) << c.text;
    std::size_t first = 0;
    while (tpl.pieces()[first].type == Type::Literal) ++first;
    const Piece& field = tpl.pieces()[first];
    EXPECT_EQ(field.positions, c.positions) << c.text;
    EXPECT_EQ(field.decimals, c.decimals) << c.text;
    EXPECT_EQ(field.has_point, c.has_point) << c.text;
    EXPECT_EQ(field.groups, c.groups) << c.text;
    std::string after;
    if (first + 1 < tpl.pieces().size() && tpl.pieces()[first + 1].type == Type::Literal) {
      after = tpl.pieces()[first + 1].literal;
    }
    EXPECT_EQ(after, c.literal_after) << c.text;
  }
}

TEST(PrintTemplateTest, RejectsProgrammingErrors) {
  EXPECT_THROW(PrintTemplate("no fields at all. \\ x"), std::invalid_argument);
  EXPECT_THROW(PrintTemplate("#########################"), std::invalid_argument);  // 25 wide
  EXPECT_THROW(PrintTemplate("############.############"), std::invalid_argument);  // 12+1+12
  EXPECT_NO_THROW(PrintTemplate("########################"));                       // 24 wide
  EXPECT_THROW(Filled("#####", {"text"}), std::invalid_argument);
  EXPECT_THROW(Filled("\\  \\", {Number::whole(1)}), std::invalid_argument);
  // Field names, when given, name every field.
  EXPECT_THROW(PrintTemplate("## to ##", {"from"}), std::invalid_argument);
  EXPECT_THROW(PrintTemplate("## to ##", {"from", "to", "by"}), std::invalid_argument);
  EXPECT_EQ(PrintTemplate("## to \\  \\", {"from", "to"}).fields()[1]->type,
            PrintTemplate::Piece::Type::StringField);
}

TEST(PrintTemplateTest, PositionPrefix) {
  const char* prefix = "###,### \\      \\ | ";
  EXPECT_EQ(Filled(prefix, {Number::single(1234), " $4D2"}), "  1,234  $4D2    | ");
  EXPECT_EQ(Filled(prefix, {Number::single(999), " $3E7"}), "    999  $3E7    | ");
  EXPECT_EQ(Filled(prefix, {Number::single(1234567), " $12D687"}), "%1,234,567  $12D687 | ");
  EXPECT_EQ(Filled(prefix, {Number::single(1), " $1"}), "      1  $1      | ");
  // A text longer than the string field is cut to its width.
  EXPECT_EQ(Filled(prefix, {Number::single(1), " $123456789"}), "      1  $123456 | ");
}

TEST(PrintTemplateTest, WholeTemplatesOfTheDecoders) {
  EXPECT_EQ(Filled("Range = ##### to ##### ", {Number::whole(12), Number::whole(-345)}),
            "Range =    12 to  -345 ");
  EXPECT_EQ(Filled("\\     \\ Freq \\    \\ at #####.#### N  #####.#### E",
                   {"VOR", "113.90", Number::real(16384.5), Number::real(-0.25)}),
            "VOR     Freq 113.90 at 16384.5000 N     -0.2500 E");
  EXPECT_EQ(Filled("##o #####.####N", {Number::single(45), Number::single(-1.5f)}),
            "45o    -1.5000N");
  EXPECT_EQ(
      Filled("............. Point @ ##### N ##### E ...", {Number::whole(16384), Number::whole(0)}),
      "............. Point @ 16384 N     0 E ...");
}

TEST(PrintTemplateTest, ValuesCycleThroughTheTemplate) {
  // Each value is followed by the literal text up to the next field; a value that finds the
  // template read to its end starts it again.
  const char* range = "Range = ##### to ##### ";
  EXPECT_EQ(Filled(range, {Number::whole(1)}), "Range =     1 to ");
  EXPECT_EQ(Filled(range, {Number::whole(1), Number::whole(2), Number::whole(3)}),
            "Range =     1 to     2 Range =     3 to ");
}

TEST(PrintTemplateTest, NumbersFillADigitTemplateAsTemplateValuesDo) {
  // The fill for numbers alone writes what the general fill writes, over every field shape of
  // the listing's templates, values in and outside each writer's class, and passes that cycle.
  const PrintTemplate tpl(
      "##o #####.####N ####.####E #####.#A ####.# ###.#| ## ##### ###### ###,### ###.###,#x");
  const std::vector<Number> values = {
      Number::single(45),         Number::single(-1.5f),     Number::single(16384.0625f),
      Number::single(-0.03f),     Number::single(99999.99f), Number::real(0.125),
      Number::whole(-9999),       Number::int16(32767),      Number::single(1e30f),
      Number::single(-0.0f),      Number::real(1234567.5),   Number::whole(-123456),
      Number::single(0.0625f),    Number::single(-100),      Number::real(-0.05),
      Number::single(412.75f),    Number::whole(0),          Number::single(7.45e-9f),
      Number::real(99999.999995), Number::single(-999.95f),  Number::whole(2147483647)};
  std::vector<TemplateValue> as_values(values.begin(), values.end());
  for (std::size_t count = 1; count <= values.size(); ++count) {
    std::string numbers(2 * tpl.max_length(), '\0');
    numbers.resize(static_cast<std::size_t>(tpl.FillNumbers(values.data(), count, numbers.data()) -
                                            numbers.data()));
    EXPECT_EQ(numbers, FilledText(tpl, as_values.data(), count)) << count << " values";
  }
  char room[256];
  const Number one = Number::whole(1);
  EXPECT_THROW(PrintTemplate("## \\  \\").FillNumbers(&one, 1, room), std::invalid_argument);
}

struct FieldCase {
  Number value;
  int positions;
  int decimals;  // -1: no point
  bool groups;
  const char* text;
};

std::string FieldText(const FieldCase& c) {
  return DigitFieldText(c.value, c.positions, c.decimals >= 0, c.decimals < 0 ? 0 : c.decimals,
                        c.groups);
}

void ExpectFields(std::initializer_list<FieldCase> cases) {
  for (const FieldCase& c : cases) {
    EXPECT_EQ(FieldText(c), c.text)
        << "value " << c.value.value << " in " << c.positions << "." << c.decimals;
  }
}

TEST(DigitFieldTest, WorkedExamples) {
  ExpectFields({
      {Number::single(1234.5678f), 5, 4, false, " 1234.5677"},
      {Number::single(0), 5, 4, false, "    0.0000"},
      {Number::single(-0.00001f), 5, 4, false, "   -0.0000"},
      {Number::single(0.25f), 4, 1, false, "   0.3"},
      {Number::single(0.05f), 4, 1, false, "   0.1"},
      {Number::single(-12.5f), 3, 1, false, "-12.5"},
      {Number::whole(123456), 5, -1, false, "%123456"},
      {Number::whole(-32768), 5, -1, false, "%-32768"},
      {Number::whole(0), 5, -1, false, "    0"},
      {Number::single(2.5f), 2, -1, false, " 3"},
      {Number::single(-0.5f), 2, -1, false, "-1"},
      {Number::real(9.96), 2, 1, false, "10.0"},
  });
}

TEST(DigitFieldTest, ExactDigitsNotSevenOrFifteen) {
  ExpectFields({
      // Digit fields use the 16 digits without rounding to 7 (single) or 15 (double).
      {Number::real(1234567890123456.5), 17, -1, false, " 1234567890123457"},
      {Number::single(123456789.0f), 10, -1, false, " 123456792"},
      {Number::single(660.61676025390625f), 3, 13, false, "660.6167602539063"},
      {Number::real(892069.26193532044999301433563232421875), 6, 10, false, "892069.2619353204"},
      // A whole number beyond 16 digits is written with zeros after its digits.
      {Number::real(1e20), 21, -1, false, "100000000000000000000"},
      {Number::real(1e23), 24, -1, false, " 99999999999999990000000"},
  });
}

TEST(DigitFieldTest, SmallValuesAndTheZeroBeforeThePoint) {
  ExpectFields({
      {Number::real(0.0123), 1, 4, false, "0.0123"},
      {Number::real(0.0123), 0, 4, false, ".0123"},  // no room for the zero
      {Number::real(-0.0123), 1, 4, false, "-.0123"},
      {Number::real(-0.0123), 0, 4, false, "%-.0123"},
      {Number::real(0.5), 0, -1, false, "%1"},
      {Number::real(0.00004), 1, 4, false, "0.0000"},    // k = 0, first digit below 5
      {Number::real(0.00005), 1, 4, false, "0.0001"},    // k = 0, a half rounds up
      {Number::real(0.000001), 2, 4, false, " 0.0000"},  // k < 0: zero
      {Number::real(-0.000001), 2, 4, false, "-0.0000"},
      {Number::real(-0.0), 3, 1, false, "  0.0"},      // negative zero has no sign
      {Number::real(0.99996), 1, 4, false, "1.0000"},  // carry into the integer part
  });
}

TEST(DigitFieldTest, GroupingAndOverflowMark) {
  ExpectFields({
      {Number::whole(1000), 7, -1, true, "  1,000"},
      {Number::whole(-1234), 7, -1, true, " -1,234"},
      {Number::whole(123456), 7, -1, true, "123,456"},
      {Number::whole(-123456), 7, -1, true, "%-123,456"},
      {Number::single(999999.5f), 7, -1, true, "%1,000,000"},  // rounding adds the digit
      {Number::real(1234567.25), 7, 2, true, "%1,234,567.25"},
      {Number::real(9.96), 1, 1, false, "%10.0"},
      {Number::whole(99999), 1, -1, false, "%99999"},  // excess 4: still the digits
  });
}

// Beyond an excess of 4 the field shows "%", the minus sign of a negative value and the value in
// the exponent form of its plain text (7 digits for a single, 15 for a double, "E" for every kind
// but the double).
TEST(DigitFieldTest, ExcessBeyondFourGivesTheExponentForm) {
  ExpectFields({
      {Number::single(1e9f), 7, -1, true, "%1E+09"},
      {Number::single(1234567890.0f), 7, -1, true, "%1.234568E+09"},
      {Number::real(-1234567890.0), 5, -1, false, "%-1.23456789D+09"},
      {Number::whole(-1234567890), 5, 2, false, "%-1.23456789E+09"},
  });
}

}  // namespace
}  // namespace terravex
