// The SVG's text writer: whatever bytes a name or a title holds, the document libxml2 reads back
// is well-formed and holds the text as written, with U+FFFD in place of what XML cannot hold.
#include "map/svg_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/svg_document.h"

namespace terravex {
namespace {

using testkit::SvgDocument;

constexpr const char* kReplaced = "\xEF\xBF\xBD";  // U+FFFD

// `bytes` goes into the writer and `read_back` is what the parser must return, the same for
// element text and for an attribute value.
struct NameCase {
  const char* what;
  std::string bytes;
  std::string read_back;
};

// The replacement character `times` over, so a case states how many replacements its bytes must
// give.
std::string R(int times) {
  std::string replaced;
  for (int i = 0; i < times; ++i) replaced += kReplaced;
  return replaced;
}

// The counts fix how broken input is split. A sequence cut short after a valid start gives one
// replacement for all its bytes (E2 82 before x gives one), while bytes that can't begin or
// continue a character give one each (ED A0 80 gives three). A whole character that is refused,
// such as U+FFFE or U+009B, gives one. The case with a zero byte passes its length, 7, since a
// plain literal would end at the zero.
const NameCase kNames[] = {
    {"plain", "lake.scn", "lake.scn"},
    {"markup characters", "<a & \"b\" 'c'>", "<a & \"b\" 'c'>"},
    {"two-byte character", "S\xC3\xA4ntis.scn", "S\xC3\xA4ntis.scn"},
    {"three-byte character", "\xE2\x82\xAC", "\xE2\x82\xAC"},
    {"four-byte character", "map \xF0\x9F\x97\xBA.scn", "map \xF0\x9F\x97\xBA.scn"},
    {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"lead byte F5 before continuations", "\xF5\x80\x80x.scn", R(3) + "x.scn"},
    {"lead byte FF", "\xFFx", R(1) + "x"},
    {"U+FFFE", "a\xEF\xBF\xBE.", "a" + R(1) + "."},
    {"U+FFFF", "a\xEF\xBF\xBF.", "a" + R(1) + "."},
    {"U+FFFD itself", "\xEF\xBF\xBD", R(1)},
    {"lone continuation", "a\x80z", "a" + R(1) + "z"},
    {"three-byte sequence cut short", "\xE2\x82x", R(1) + "x"},
    {"four-byte sequence cut by the end", "x\xF0\x9F\x97", "x" + R(1)},
    {"overlong slash", "\xC0\xAF", R(2)},
    {"overlong three-byte form", "\xE0\x80\xAF", R(3)},
    {"surrogate", "\xED\xA0\x80", R(3)},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", R(4)},
    {"escape sequence", "\x1B]0;PWN\x07", R(1) + "]0;PWN" + R(1)},
    {"tab, CR and zero byte", std::string("a\tb\rc\0d", 7),
     "a" + R(1) + "b" + R(1) + "c" + R(1) + "d"},
    {"DEL", "a\x7F.", "a" + R(1) + "."},
    {"C1 control U+009B", "a\xC2\x9B.", "a" + R(1) + "."},
    {"U+00A0 after the C1 controls", "a\xC2\xA0.", "a\xC2\xA0."},
};

TEST(XmlText, NamesReadBackAsWrittenWithWhatXmlCannotHoldReplaced) {
  for (const NameCase& name : kNames) {
    SCOPED_TRACE(name.what);
    // The attribute is in double quotes, so an unescaped quote in a name would end it early.
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t a=\"";
    AppendXmlText(document, name.bytes);
    document += "\">";
    AppendXmlText(document, name.bytes);
    document += "</t>\n";
    // A document that can't be read fails its own case and is printed, and the names after it
    // still run.
    try {
      SvgDocument read(document);
      xmlNodePtr element = read.One("/t");
      EXPECT_EQ(SvgDocument::Text(element), name.read_back);
      EXPECT_EQ(SvgDocument::Attribute(element, "a"), name.read_back);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << failure.what() << ":\n" << document;
    }
  }
}

// Compared as raw output and kept out of the table, because a parser reads a literal line end in
// an attribute as a space.
TEST(XmlText, ALineEndStaysInText) {
  std::string text;
  AppendXmlText(text, "VOR 112.30\nRange 40");
  EXPECT_EQ(text, "VOR 112.30\nRange 40");
}

}  // namespace
}  // namespace terravex
