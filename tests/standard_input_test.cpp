// The FILE "-": standard input read whole and decoded as a file of the --name given, its listing
// on standard output unless -o names a folder, the temporary copy never left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/listing_text.h"
#include "support/run_program.h"
#include "support/scripted_run.h"
#include "support/system_texts.h"
#include "testkit/scenery_generator.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::kOnWindows;
using terravex::testkit::ReadWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;

class StandardInputTest : public terravex::testkit::ScriptedRunTest {
 protected:
  StandardInputTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

using terravex::testkit::AfterTheHeadLine;

// The name the listing's header gives after "Decode for ".
std::string HeaderName(const std::string& listing) {
  const std::string opening = "Decode for ";
  std::size_t at = listing.find(opening);
  if (at == std::string::npos) return "(no header)";
  at += opening.size();
  // The name ends at the next blank, so "Decode for lake  ..." gives "lake", and a name holding a
  // blank would be cut there. With no blank left, the count is still larger than the rest of the
  // text and substr stops at its end.
  return listing.substr(at, listing.find(' ', at) - at);
}

TEST_F(StandardInputTest, APipedFileListsAsTheFileItselfUnderItsName) {
  const std::string lake = ReadWholeFile(std::string(TERRAVEX_SOURCE_DIR) + "/samples/lake.scn");
  AddScenery("lake.scn", lake);
  // The run on the file itself is the reference for each piped run below, so the test stops here
  // if it fails.
  Outcome file = RunArguments({"-c", "lake.scn"});
  ASSERT_EQ(file.status, 0) << file.errors;

  struct Case {
    std::vector<std::string> arguments;
    std::string name;  // in the header and the summary line
  };
  // The header shows the name without its extension but with its folder, as in "areas/lake". The
  // last case also gives --name as two arguments and puts "--" before the "-", which must still
  // mean standard input there.
  const Case cases[] = {
      {{"-c", "-"}, "stdin"},
      {{"-"}, "stdin"},  // no output folder: standard output all the same
      {{"--name=lake.scn", "-"}, "lake"},
      {{"-s", "1", "--name", "areas/lake.scn", "--", "-"}, "areas/lake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Outcome piped = RunArgumentsWithInput(c.arguments, lake);
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_EQ(HeaderName(piped.console), c.name);
    // The head line is left out because it holds the time and the name, which may differ between
    // the runs. Comparing inside EXPECT_TRUE keeps a failure from printing two whole listings.
    EXPECT_TRUE(AfterTheHeadLine(piped.console) == AfterTheHeadLine(file.console));
    // The summary line keeps the extension that the header drops; the default name "stdin" has
    // none to put back.
    std::string scenery_name = c.name == "stdin" ? "stdin" : c.name + ".scn";
    // The byte count must equal what was captured from standard output. The 362 records belong to
    // the sample file, so a change to samples/lake.scn changes this number too.
    EXPECT_EQ(piped.errors, scenery_name + " to standard output: " +
                                std::to_string(piped.console.size()) + " bytes, 362 records\n");
  }
  EXPECT_FALSE(fs::exists(work_ / "stdin.cod"));
}

TEST_F(StandardInputTest, WithAnOutputFolderTheNameGivesTheTypeAndTheOutputs) {
  terravex::testkit::SceneryOptions options;
  options.kind = terravex::testkit::SceneryFileKind::Sc1;
  options.size = 20000;
  options.seed = 5;
  const std::string made = terravex::testkit::GenerateScenery(options);
  AddScenery("made.sc1", made);
  // Both runs write made.cod and made.map, so each gets its own folder and neither overwrites the
  // other's outputs.
  fs::create_directory(work_ / "file");
  fs::create_directory(work_ / "piped");
  ASSERT_EQ(RunArguments({"-o", "file", "made.sc1"}).status, 0);
  Outcome piped = RunArgumentsWithInput({"-o", "piped", "--name=made.sc1", "-"}, made);
  ASSERT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(piped.console, "");
  for (const char* output : {"made.cod", "made.map"}) {
    SCOPED_TRACE(output);
    EXPECT_TRUE(AfterTheHeadLine(ReadWholeFile(work_ / "piped" / output)) ==
                AfterTheHeadLine(ReadWholeFile(work_ / "file" / output)));
  }
  // The SC1 header's listing shows that the name's extension chose the type.
  EXPECT_NE(ReadWholeFile(work_ / "piped" / "made.cod").find("Index"), std::string::npos);
}

TEST_F(StandardInputTest, TheTemporaryCopyGoesInTheSystemsFolderAndIsNeverLeft) {
  if (kOnWindows) GTEST_SKIP() << "TMPDIR is a POSIX setting";
  fs::create_directory(root_ / "tmp");
  // The trailing blank matters: the text is an assignment put in front of the command, so TMPDIR
  // is set for that run alone.
  const std::string setup = "TMPDIR=" + (root_ / "tmp").string() + " ";
  Outcome piped = RunArgumentsWithInput({"-c", "-"}, std::string(5000, '\x04'), setup);
  EXPECT_EQ(piped.status, 0) << piped.errors;
  // An empty folder alone would not show that TMPDIR was used. The second run settles that: its
  // TMPDIR names a folder that is never created, and the run must fail with that path in the
  // message.
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));

  const std::string missing = (root_ / "missing").string();
  Outcome refused =
      RunArgumentsWithInput({"-c", "-"}, std::string(10, '\x04'), "TMPDIR=" + missing + " ");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "terravex: stdin: Cannot create a temporary file in " + missing +
                                ": No such file or directory\n");
}

// Two kinds of failure are kept apart by status: 1 for input that cannot be decoded, 2 for a wrong
// command line, which also adds the hint about --help.
TEST_F(StandardInputTest, EmptyInputAndUsageErrors) {
  Outcome empty = RunArgumentsWithInput({"-c", "-"}, "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.errors, "terravex: stdin: the file is empty\n");
  EXPECT_EQ(empty.console, "");

  const std::string hint = "Try 'terravex --help' for more information.\n";
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"-", "-"}, "terravex: standard input (the FILE -) can be read only once\n"},
      {{"--name=x.scn", "a.scn"}, "terravex: --name names standard input, given as the FILE -\n"},
      {{"--name=", "-"}, "terravex: empty name for --name\n"},
  };
  for (const auto& [arguments, error] : errors) {
    // One byte is piped in so that the empty-input message cannot be what stops these runs.
    Outcome out = RunArgumentsWithInput(arguments, "\x04");
    EXPECT_EQ(out.status, 2) << error;
    EXPECT_EQ(out.errors, error + hint);
  }
}

// A run started with standard input closed says so, where a file the run opens could otherwise
// take its place and read as empty; the dialogue still finds its console unreadable.
TEST_F(StandardInputTest, AClosedStandardInputSaysSo) {
  if (kOnWindows) GTEST_SKIP() << "closing a descriptor for a run is a POSIX shell's";
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::string hint = "pipe the scenery file in, as in: cat lake.scn | terravex -\n";
  const Case cases[] = {
      {{"-c", "-"}, "terravex: stdin: Cannot read standard input: it is closed; " + hint},
      {{"--name=x.scn", "-o", "out", "-"},
       "terravex: x.scn: Cannot read standard input: it is closed; " + hint},
  };
  // This folder is for the second case's -o and lies in work_; the file of the same name in root_
  // captures standard output.
  fs::create_directory(work_ / "out");
  for (const Case& c : cases) {
    terravex::testkit::ProgramRun run;
    run.program = "/bin/sh";
    // After -c and its script, the shell takes the next argument as $0, here the tool, and the
    // rest as "$@". The "<&-" closes the standard input opened from /dev/null, and exec puts the
    // tool in the shell's place, so the status checked is the tool's own.
    run.arguments = {"-c", "exec \"$0\" \"$@\" <&-", TERRAVEX_BINARY};
    run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
    run.folder = work_;
    run.input = "/dev/null";
    run.output = root_ / "out";
    run.errors = root_ / "err";
    EXPECT_EQ(terravex::testkit::RunProgram(run), 1);
    EXPECT_EQ(ReadWholeFile(root_ / "err"), c.errors);
    EXPECT_EQ(ReadWholeFile(root_ / "out"), "");
    EXPECT_FALSE(fs::exists(work_ / "out" / "x.cod"));
  }
}

}  // namespace
