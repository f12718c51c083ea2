// The documented git set-up (doc/diff.md) in a real repository: with the .gitattributes lines
// and the textconv driver, `git diff` of a scenery file with one record inserted and one
// changed shows exactly those records, and nothing of those that only moved along (the
// lake's section and ILS records, whose descriptions name their own positions, among them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/needed_program.h"
#include "support/run_program.h"
#include "support/scripted_run.h"

namespace {

using terravex::testkit::ReadWholeFile;
using terravex::testkit::WriteWholeFile;
namespace testkit = terravex::testkit;

class DiffGitTest : public testkit::ScriptedRunTest {
 protected:
  DiffGitTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  // Runs git in the work folder; its standard output.
  std::string Git(const std::vector<std::string>& arguments) {
    testkit::ProgramRun run;
    run.program = "git";
    run.arguments = arguments;
    run.folder = work_;
    run.input = "/dev/null";
    run.output = root_ / "git.out";
    run.errors = root_ / "git.err";
    int status = testkit::RunProgram(run);
    EXPECT_EQ(status, 0) << ReadWholeFile(root_ / "git.err");
    return ReadWholeFile(root_ / "git.out");
  }
};

// The lines of `git diff` that show a change: those that open with one '-' or '+'.
std::vector<std::string> ChangedLines(const std::string& diff) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < diff.size()) {
    std::size_t end = diff.find('\n', from);
    std::string line = diff.substr(from, end - from);
    bool header = line.starts_with("---") || line.starts_with("+++");
    if (!header && (line.starts_with('-') || line.starts_with('+'))) lines.push_back(line);
    from = end == std::string::npos ? diff.size() : end + 1;
  }
  return lines;
}

TEST_F(DiffGitTest, GitDiffShowsTheRecordsThatChanged) {
  TERRAVEX_REQUIRE_INSTALLED("git");
  const std::string lake = ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn");
  Git({"init", "-q"});
  Git({"config", "user.name", "Test"});
  Git({"config", "user.email", "test@example.invalid"});
  Git({"config", "diff.scenery.textconv", std::string(TERRAVEX_BINARY) + " --textconv"});
  WriteWholeFile(work_ / ".gitattributes", "*.scn diff=scenery\n*.sc1 diff=scenery\n");
  WriteWholeFile(work_ / "lake.scn", lake);
  Git({"add", "."});
  Git({"commit", "-q", "-m", "lake"});

  // A range record inserted at 169, and the VOR after it with its fourth byte changed.
  std::string edited = lake.substr(0, 168) + std::string("\xA0\x02\x23\x11\xFF\x0A", 6) +
                       lake.substr(168, 3) + '\x05' + lake.substr(172);
  WriteWholeFile(work_ / "lake.scn", edited);
  const std::vector<std::string> expected = {
      // The fourth byte is in the east fraction word: 0x9800 / 65535 became 0x9805 / 65535.
      "-1D 50 17 00 98 AF FC 00 6F 99 03           | vor-ils: frequency 117.5, "
      "east 15535.5937590599, north 17304.4336003661, station VOR",
      "+A0 02 23 11 FF 0A                          | range-a0: sub_type 2, from 20770, to 19198",
      "+1D 50 17 05 98 AF FC 00 6F 99 03           | vor-ils: frequency 117.5, "
      "east 15535.5938353539, north 17304.4336003661, station VOR",
  };
  EXPECT_EQ(ChangedLines(Git({"diff", "--no-color"})), expected);
  // The committed file against itself: the lines are the same from run to run.
  EXPECT_EQ(Git({"diff", "--no-color", "HEAD", "HEAD", "--", "lake.scn"}), "");
  Git({"commit", "-q", "-a", "-m", "edited"});
  EXPECT_EQ(ChangedLines(Git({"diff", "--no-color", "HEAD~1", "HEAD"})), expected);
}

}  // namespace
