// Windows alone: the command line's FILE arguments arrive whole whatever their letters (the
// program reads the wide command line, not the ANSI one), and the wildcards that the shells
// of Windows leave to the program stand for the names they match.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_run.h"
#include "support/system_texts.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::Utf8Path;
using Names = std::vector<std::string>;
using Outcome = terravex::testkit::ScriptedOutcome;

class WindowsArgumentsTest : public terravex::testkit::ScriptedRunTest {
 protected:
  WindowsArgumentsTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

TEST_F(WindowsArgumentsTest, NamesBeyondTheAnsiCodePageArriveWhole) {
  // Greek letters have no place in the ANSI code pages of western Windows.
  AddScenery("Λίμνη.scn", std::string(40, '\x04'));
  Outcome out = RunArguments({"Λίμνη.scn"});
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_EQ(out.errors,
            "Λίμνη.cod: " + std::to_string(fs::file_size(work_ / Utf8Path("Λίμνη.cod"))) +
                " bytes, 40 records\n");
  EXPECT_EQ(FolderNames(), (Names{"Λίμνη.cod", "Λίμνη.map", "Λίμνη.scn"}));
}

TEST_F(WindowsArgumentsTest, WildcardsStandForTheNamesTheyMatch) {
  AddScenery("a.scn", "\x04");
  AddScenery("b.scn", "\x04");
  AddScenery("c.sc1", "\x04");
  fs::create_directory(work_ / "sub");
  AddScenery("sub/d.scn", "\x04");
  Outcome out = RunArguments({"*.scn", "sub\\?.scn"});
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_EQ(FolderNames(),
            (Names{"a.cod", "a.map", "a.scn", "b.cod", "b.map", "b.scn", "c.sc1", "sub"}));
  EXPECT_TRUE(fs::exists(work_ / "sub" / "d.cod"));
  EXPECT_NE(out.errors.find("sub\\d.cod: "), std::string::npos) << out.errors;
}

TEST_F(WindowsArgumentsTest, WildcardThatMatchesNothingIsNotFound) {
  AddScenery("a.scn", "\x04");
  Outcome out = RunArguments({"none*.scn", "sub\\n?ne.scn"});
  EXPECT_EQ(out.status, 1);
  // Kept as typed, the name leads to no file, as it would on a POSIX system.
  EXPECT_EQ(out.errors,
            "terravex: none*.scn: not found, or not a regular file\n"
            "terravex: sub\\n?ne.scn: not found, or not a regular file\n");
  EXPECT_EQ(FolderNames(), (Names{"a.scn"}));
}

}  // namespace
