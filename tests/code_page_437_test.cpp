// Code page 437 both ways: each byte's character stands for that byte again, and text that is
// not UTF-8 or holds a character no byte stands for is refused.
#include "text/code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace terravex {
namespace {

TEST(CodePage437Test, EachBytesCharacterGivesTheByteBack) {
  for (int byte = 0; byte < 256; ++byte) {
    auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(Cp437Byte(Cp437Character(b)), b) << "byte " << byte;
  }
}

TEST(CodePage437Test, TextIsTakenCharacterByCharacter) {
  struct Case {
    std::string utf8;
    std::string bytes;   // when taken
    std::string reason;  // when refused
  };
  const Case cases[] = {
      {"Lake\t1", "Lake\t1", ""},
      {"\u00C4\u2588\u00A0\u03B1", "\x8E\xDB\xFF\xE0", ""},
      {"a\u20ACb", "",
       "the character U+20AC (\u20AC) has no byte in code page 437, the files' "
       "character set"},
      {"\U0001F600", "",
       "the character U+1F600 (\U0001F600) has no byte in code page 437, the "
       "files' character set"},
      {"\xC4"
       "bc",
       "", "the text is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string bytes;
    std::optional<std::string> refused = Cp437FromUtf8(c.utf8, bytes);
    EXPECT_EQ(refused.value_or(""), c.reason);
    if (!refused) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

}  // namespace
}  // namespace terravex
