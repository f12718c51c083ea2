// What a terminal is shown of the bytes the tool sends it: every control character of C0 (but
// tab and line end), DEL and C1 as '?', C1 found as the character set of the terminal reads its
// bytes, at a UTF-8 terminal a byte of no character as '?' and the listing's own code page 437
// rule as its block; a file or a pipe gets the bytes as they are.
#include "text/shown_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace terravex {
namespace {

struct ShownCase {
  const char* what;
  std::string bytes;
  std::string utf8;       // at a UTF-8 terminal
  std::string eight_bit;  // at a terminal of one byte per character
};

const ShownCase kCases[] = {
    {"plain name", "LAKE.SCN", "LAKE.SCN", "LAKE.SCN"},
    {"title sequence ended by BEL", "SC\x1B]0;PWN\x07N", "SC?]0;PWN?N", "SC?]0;PWN?N"},
    {"colour sequence", "a\x1B[31mb", "a?[31mb", "a?[31mb"},
    {"tab and line ends kept, a lone CR and a zero byte hidden",
     std::string("a\tb\nc\r\nd\re\0f", 12), "a\tb\nc\r\nd?e?f", "a\tb\nc\r\nd?e?f"},
    {"CR at the end", "a\r", "a?", "a?"},
    {"DEL",
     "a\x7F"
     "b",
     "a?b", "a?b"},
    {"lone CSI byte 9B",
     "a\x9B"
     "31m",
     "a?31m", "a?31m"},
    {"U+009B, the CSI character in UTF-8",
     "a\xC2\x9B"
     "31m",
     "a?31m", "a\xC2?31m"},
    {"U+0080 and U+0085", "\xC2\x80\xC2\x85", "??", "\xC2?\xC2?"},
    {"A with diaeresis, C3 84", "S\xC3\x84NTIS", "S\xC3\x84NTIS", "S\xC3?NTIS"},
    {"U+00A0 after the C1 controls",
     "a\xC2\xA0"
     "b",
     "a\xC2\xA0"
     "b",
     "a\xC2\xA0"
     "b"},
    {"C2 at the end", "a\xC2", "a?", "a\xC2"},
    {"U+201B, whose last bytes are 80 9B", "\xE2\x80\x9B", "\xE2\x80\x9B", "\xE2??"},
    {"Latin-1 letters", "\xE9t\xE9", "?t?", "\xE9t\xE9"},
    {"a cut character before a letter", "\xE2\x96x", "??x", "\xE2?x"},
    {"the listing's rule in code page 437", "\xDB\xDB\xDB\r\n",
     "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\r\n", "\xDB\xDB\xDB\r\n"},
};

TEST(ShownBytes, ControlCharactersAreShownAsQuestionMarksAtATerminal) {
  for (const ShownCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextForDisplay(c.bytes, ShownBytes::Utf8Terminal), c.utf8);
    EXPECT_EQ(TextForDisplay(c.bytes, ShownBytes::EightBitTerminal), c.eight_bit);
    EXPECT_EQ(TextForDisplay(c.bytes, ShownBytes::AsTheyAre), c.bytes);
  }
}

// A stream written in two pieces, cut anywhere (in a character, between CR and LF), shows as the
// whole stream does.
TEST(ShownBytes, PiecesOfAStreamShowAsTheWhole) {
  for (const ShownCase& c : kCases) {
    for (ShownBytes shown : {ShownBytes::Utf8Terminal, ShownBytes::EightBitTerminal}) {
      std::string whole = TextForDisplay(c.bytes, shown);
      for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        SCOPED_TRACE(std::string(c.what) + ", cut at " + std::to_string(cut));
        TerminalText terminal(shown);
        std::string out;
        terminal.Show(std::string_view(c.bytes).substr(0, cut), out);
        terminal.Show(std::string_view(c.bytes).substr(cut), out);
        terminal.Finish(out);
        EXPECT_EQ(out, whole);
        EXPECT_FALSE(terminal.waiting());
      }
    }
  }
}

}  // namespace
}  // namespace terravex
