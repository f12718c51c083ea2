// A field of characters (the SC1 description) set by --set and by a --rebuild of edited JSON
// Lines: each character is stored as the code page 437 byte the JSON shows it for, the length
// is counted in characters, and a character no byte stands for is refused by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace {

using terravex::testkit::ReadWholeFile;
using terravex::testkit::WriteWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;

class CharacterFieldEditTest : public terravex::testkit::ScriptedRunTest {
 protected:
  CharacterFieldEditTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

// The description's place in an SC1 file: 31 bytes from position 43.
constexpr std::size_t kDescriptionAt = 42;
constexpr std::size_t kDescriptionLength = 31;

std::string Blanked(std::string bytes) {
  bytes.resize(kDescriptionLength, ' ');
  return bytes;
}

TEST_F(CharacterFieldEditTest, EachCharacterIsStoredAsItsCodePageByte) {
  // valley.sc1 with its description's first two bytes 8E and DB: "Ä█nthetic valley".
  std::string file = ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/valley.sc1");
  file.replace(kDescriptionAt, 2, "\x8E\xDB");
  AddScenery("v8e.sc1", file);
  const std::string own = "\u00C4\u2588nthetic valley" + std::string(15, ' ');
  struct Case {
    std::string what;
    std::string value;                 // as given: UTF-8
    std::optional<std::string> bytes;  // the description's bytes written, or none: refused
    std::string refusal;               // the reason a refusal ends with
  };
  const Case cases[] = {
      {"the JSON's own value", own, file.substr(kDescriptionAt, kDescriptionLength), ""},
      {"ASCII, padded with blanks", "Lake", Blanked("Lake"), ""},
      {"A-umlaut", "\u00C4bc",
       Blanked("\x8E"
               "bc"),
       ""},
      {"full blocks", "\u2588 Lake \u2588", Blanked("\xDB Lake \xDB"), ""},
      {"31 characters in 34 bytes of UTF-8", "\u00C4\u2588" + std::string(29, 'x'),
       "\x8E\xDB" + std::string(29, 'x'), ""},
      {"a character no byte stands for", "Lake \u20AC", std::nullopt,
       "description: the character U+20AC (\u20AC) has no byte in code page 437, the files' "
       "character set\n"},
      {"one character too many", "\u00C4" + std::string(31, 'x'), std::nullopt,
       "description: the text is 32 characters, longer than its 31\n"},
  };
  const std::string jsonl = [&] {
    Outcome decoded = RunArguments({"--format=jsonl", "-c", "v8e.sc1"});
    EXPECT_EQ(decoded.status, 0) << decoded.errors;
    return decoded.console;
  }();
  const std::string key = R"("fields":{"description":")";
  const std::size_t value_at = jsonl.find(key + own + "\"");
  ASSERT_NE(value_at, std::string::npos) << "the JSON does not show the description as " << own;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = jsonl;
    edited.replace(value_at + key.size(), own.size(), c.value);
    WriteWholeFile(work_ / "edited.jsonl", edited);
    const std::vector<std::string> runs[] = {
        {"--set=43:description=" + c.value, "v8e.sc1", "out.sc1"},
        {"--rebuild", "edited.jsonl", "out.sc1"},
    };
    for (const std::vector<std::string>& run : runs) {
      SCOPED_TRACE(run.front());
      std::filesystem::remove(work_ / "out.sc1");
      Outcome out = RunArguments(run);
      if (c.bytes) {
        EXPECT_EQ(out.status, 0) << out.errors;
        std::string expected = file;
        expected.replace(kDescriptionAt, kDescriptionLength, *c.bytes);
        EXPECT_TRUE(ReadWholeFile(work_ / "out.sc1") == expected);
      } else {
        EXPECT_EQ(out.status, 1);
        EXPECT_TRUE(terravex::testkit::EndsWith(out.errors, c.refusal));
        EXPECT_FALSE(std::filesystem::exists(work_ / "out.sc1")) << "OUT was written";
      }
    }
  }
}

}  // namespace
