// The JSON writer: its escapes, the replacement of bytes that are not UTF-8, code page 437
// texts, numbers in the shortest form that reads back, and the commas of nested values.
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace terravex {
namespace {

std::string StringOf(std::string_view utf8) {
  JsonWriter json;
  json.String(utf8);
  return std::string(json.text());
}

TEST(JsonWriter, EscapesWhatAStringMayNotHoldAsItIs) {
  struct Case {
    std::string in;
    const char* out;
  };
  for (const Case& c : {
           Case{"plain", "\"plain\""},
           Case{"a\"b\\c", "\"a\\\"b\\\\c\""},
           Case{"tab\tline\r\n", "\"tab\\tline\\r\\n\""},
           Case{std::string("nul\0\x01\x1f\x7f", 7), "\"nul\\u0000\\u0001\\u001F\\u007F\""},
           // The line and paragraph separators end a line in JavaScript.
           Case{"\xE2\x80\xA8 \xE2\x80\xA9", "\"\\u2028 \\u2029\""},
           Case{"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
       }) {
    EXPECT_EQ(StringOf(c.in), c.out) << c.in;
  }
}

TEST(JsonWriter, InAPageScriptNoTextCanEndTheElementOrReadAsMarkup) {
  struct Case {
    const char* in;
    const char* file;    // as a JSON file has it
    const char* script;  // as a page's script element has it
  };
  for (const Case& c : {
           Case{"</script><img src=x onerror=alert(1)>",
                "\"</script><img src=x onerror=alert(1)>\"",
                "\"\\u003C/script\\u003E\\u003Cimg src=x onerror=alert(1)\\u003E\""},
           Case{"<!-- &amp;", "\"<!-- &amp;\"", "\"\\u003C!-- \\u0026amp;\""},
           Case{"\xE2\x80\xA8", "\"\\u2028\"", "\"\\u2028\""},
       }) {
    JsonWriter file;
    file.String(c.in);
    EXPECT_EQ(file.text(), c.file);
    JsonWriter script(JsonWriter::Use::HtmlScript);
    script.String(c.in);
    EXPECT_EQ(script.text(), c.script);
    // The keys of the page's data go the same way.
    script.Clear();
    script.BeginObject();
    script.Member(c.in, 1);
    script.EndObject();
    EXPECT_EQ(script.text(), "{" + std::string(c.script) + ":1}");
  }
}

TEST(JsonWriter, EachIllFormedPartOfUtf8BecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {
           Case{"caf\xE9.scn", "caf" + r + ".scn"},              // a Latin-1 byte
           Case{"\xC0\xAF", r + r},                              // an overlong slash: two bad bytes
           Case{"\xED\xA0\x80", r + r + r},                      // a surrogate
           Case{"\xF4\x90\x80\x80", r + r + r + r},              // beyond U+10FFFF
           Case{"\xE2\x82", r},                                  // a sequence cut short: one part
           Case{"\xE2\x82x", r + "x"}, Case{"\x80\xBF", r + r},  // continuation bytes alone
       }) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StringOf(c.in), "\"" + c.out + "\"");
    EXPECT_FALSE(IsUtf8(c.in));
  }
  EXPECT_TRUE(IsUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
}

TEST(JsonWriter, CodePage437BytesAreTheirCharacters) {
  JsonWriter json;
  json.Cp437String(std::string("\x80\xDB\xE1\xFF|\x1B\"", 7));
  // Ç, █, ß, no-break space; the escape byte and the quote escaped.
  EXPECT_EQ(json.text(), "\"\xC3\x87\xE2\x96\x88\xC3\x9F\xC2\xA0|\\u001B\\\"\"");
}

// A byte that needs an escape at every place in strings of every length up to three words, where
// the plain runs are found eight bytes at a time with an overlapping last word.
TEST(JsonWriter, AnEscapeIsFoundWhereverItStands) {
  struct Case {
    char byte;
    const char* written;
  };
  for (const Case& c : {Case{'"', "\\\""}, Case{'\\', "\\\\"}, Case{'\x1F', "\\u001F"},
                        Case{'\x7F', "\\u007F"}, Case{'\x80', "\xC3\x87"}}) {
    for (std::size_t length = 1; length <= 24; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string bytes(length, 'a');
        bytes[at] = c.byte;
        JsonWriter json;
        json.Cp437String(bytes);
        std::string expected =
            "\"" + std::string(at, 'a') + c.written + std::string(length - at - 1, 'a') + "\"";
        EXPECT_EQ(json.text(), expected) << "length " << length << ", at " << at;
      }
    }
  }
}

// The quick singles (not whole, from 1/16 to 2^23) against the general shortest text: every
// exponent of the class and its neighbours, a stride of mantissas and the ends of each binade,
// where the gap below a power of two is half as wide.
TEST(JsonWriter, QuickSinglesAreTheShortestThatReadBack) {
  constexpr std::uint32_t kMantissa = (1u << 23) - 1;
  constexpr std::uint32_t kStride = 9973;
  int quick = 0;
  for (std::uint32_t biased = 120; biased <= 152; ++biased) {
    for (std::uint32_t sign : {0u, 1u}) {
      std::vector<std::uint32_t> fractions = {0, 1, 2, kMantissa, kMantissa - 1, 1u << 22};
      for (std::uint32_t f = 3; f < kMantissa; f += kStride) fractions.push_back(f);
      for (std::uint32_t fraction : fractions) {
        const auto value = std::bit_cast<float>(sign << 31 | biased << 23 | fraction);
        char general[64];
        const char* end = std::to_chars(general, general + sizeof general, value).ptr;
        JsonWriter json;
        json.Value(Number::single(value));
        if (std::fabs(value) >= 0.0625f && std::fabs(value) < 8388608.0f &&
            value != std::trunc(value)) {
          ++quick;
          EXPECT_EQ(json.text(), std::string_view(general, end - general)) << value;
        }
        EXPECT_EQ(std::strtof(std::string(json.text()).c_str(), nullptr), value);
      }
    }
  }
  EXPECT_GT(quick, 0);
}

TEST(JsonWriter, NumbersAreExactOrShortestThatReadBack) {
  struct Case {
    Number number;
    const char* out;
  };
  for (const Case& c : {
           Case{Number::whole(16384), "16384"},
           Case{Number::int16(-5), "-5"},
           Case{Number::whole(9007199254740991), "9007199254740991"},
           Case{Number::single(0.13f), "0.13"},  // not 0.12999999523162842
           Case{Number::single(1000.5f), "1000.5"},
           Case{Number::real(0.1), "0.1"},
           Case{Number::real(1.0 / 3), "0.3333333333333333"},
           Case{Number::single(1e20f), "1e+20"},
           Case{Number::real(std::strtod("inf", nullptr)), "null"},
           Case{Number::real(-0.0), "-0"},
           Case{Number::single(2.5e-5f), "2.5e-05"},
       }) {
    JsonWriter json;
    json.Value(c.number);
    EXPECT_EQ(json.text(), c.out);
  }
  // The single-precision text reads back to the same float.
  JsonWriter json;
  json.Value(Number::single(16583.000244140625f));
  EXPECT_EQ(static_cast<float>(std::strtod(std::string(json.text()).c_str(), nullptr)),
            16583.000244140625f);
}

// Every power of ten and its neighbours, negated too, in every kind that holds it: a whole value
// is its digits (never 4e+05, which a reader of whole numbers refuses), and reads back exactly.
TEST(JsonWriter, WholeValuesOfEveryKindAreDigitsWithoutAnExponent) {
  constexpr int kDigitsOfAnInt16 = 4;
  constexpr int kDigitsOfASingle = 7;  // every whole number up to 10^7 is exact in a float
  constexpr int kExactDigits = 15;     // below 2^53
  for (int exponent = 0; exponent <= kExactDigits; ++exponent) {
    auto power = static_cast<std::int64_t>(std::pow(10.0, exponent));
    for (std::int64_t whole : {power, power - 1, power + 1, 2 * power, -power, -(4 * power)}) {
      std::vector<Number> kinds = {Number::whole(whole), Number::real(double(whole))};
      if (exponent <= kDigitsOfAnInt16) kinds.push_back(Number::int16(std::int32_t(whole)));
      if (exponent <= kDigitsOfASingle) kinds.push_back(Number::single(float(whole)));
      for (const Number& number : kinds) {
        JsonWriter json;
        json.Value(number);
        EXPECT_EQ(json.text(), std::to_string(whole)) << "kind " << int(number.kind);
      }
    }
  }
  // A whole float beyond 10^7 is its exact digits, which read back to it.
  JsonWriter json;
  json.Value(Number::single(3e15f));
  EXPECT_EQ(json.text(), "3000000028082176");
  EXPECT_EQ(static_cast<float>(std::strtod(std::string(json.text()).c_str(), nullptr)), 3e15f);
}

TEST(JsonWriter, MembersAndElementsAreSeparatedByCommas) {
  JsonWriter json;
  json.BeginObject();
  json.Member("kind", "record");
  json.Member("pos", 17);
  json.Key("fields");
  json.BeginObject();
  json.EndObject();
  json.Key("list");
  json.BeginArray();
  json.Bool(true);
  json.BeginObject();
  json.Key("bytes");
  const std::uint8_t bytes[] = {0x24, 0x0A, 0xFF};
  json.HexString(bytes, 3);
  json.EndObject();
  json.Null();
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(json.text(),
            R"({"kind":"record","pos":17,"fields":{},"list":[true,{"bytes":"240AFF"},null]})");
  json.Clear();
  json.BeginObject();
  json.Member("a", 1);
  json.EndObject();
  EXPECT_EQ(json.text(), R"({"a":1})");
}

}  // namespace
}  // namespace terravex
