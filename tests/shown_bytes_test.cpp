// What a terminal is shown of a name or an answer: every control character of C0, DEL and C1
// as '?', C1 found as the character set of the terminal reads its bytes; a file or a pipe gets
// the bytes as they are.
#include <gtest/gtest.h>

#include <string>

#include "text/shown_bytes.h"

namespace terravex {
namespace {

struct ShownCase {
  const char* what;
  std::string bytes;
  std::string utf8;        // at a UTF-8 terminal
  std::string eight_bit;   // at a terminal of one byte per character
};

const ShownCase kCases[] = {
    {"plain name", "LAKE.SCN", "LAKE.SCN", "LAKE.SCN"},
    {"title sequence ended by BEL", "SC\x1B]0;PWN\x07N", "SC?]0;PWN?N", "SC?]0;PWN?N"},
    {"tab, line end, CR and zero byte", std::string("a\tb\nc\rd\0e", 9), "a?b?c?d?e",
     "a?b?c?d?e"},
    {"DEL", "a\x7F" "b", "a?b", "a?b"},
    {"lone CSI byte 9B", "a\x9B" "31m", "a\x9B" "31m", "a?31m"},
    {"U+009B, the CSI character in UTF-8", "a\xC2\x9B" "31m", "a?31m", "a\xC2?31m"},
    {"U+0080 and U+0085", "\xC2\x80\xC2\x85", "??", "\xC2?\xC2?"},
    {"A with diaeresis, C3 84", "S\xC3\x84NTIS", "S\xC3\x84NTIS", "S\xC3?NTIS"},
    {"U+00A0 after the C1 controls", "a\xC2\xA0" "b", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
    {"C2 at the end", "a\xC2", "a\xC2", "a\xC2"},
    {"U+201B, whose last bytes are 80 9B", "\xE2\x80\x9B", "\xE2\x80\x9B", "\xE2??"},
    {"Latin-1 letters", "\xE9t\xE9", "\xE9t\xE9", "\xE9t\xE9"},
};

TEST(ShownBytes, ControlCharactersAreShownAsQuestionMarksAtATerminal) {
  for (const ShownCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextForDisplay(c.bytes, ShownBytes::Utf8Terminal), c.utf8);
    EXPECT_EQ(TextForDisplay(c.bytes, ShownBytes::EightBitTerminal), c.eight_bit);
    EXPECT_EQ(TextForDisplay(c.bytes, ShownBytes::AsTheyAre), c.bytes);
  }
}

}  // namespace
}  // namespace terravex
