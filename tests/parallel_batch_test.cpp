// A batch decoded several files at once: the outputs, the summary lines in the order of the
// FILEs and the exit status are those of the same batch decoded one file after another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_parts.h"
#include "support/listing_text.h"
#include "support/scripted_run.h"
#include "testkit/scenery_generator.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::ReadWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;

// Runs the built program on whole batches and compares what comes back: exit status, error text
// and output files. A run with one job serves as the reference, and runs with more jobs must match
// it, both when files decode or fail on their own and when two FILEs collide on one output. The
// last test covers job counts and option pairs that are refused as usage errors. Scenery is
// created under the fixture's work folder before a run names it.
class ParallelBatchTest : public terravex::testkit::ScriptedRunTest {
 protected:
  ParallelBatchTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

using terravex::testkit::GenerateScenery;

using terravex::testkit::AfterTheHeadLine;

// Every "<folder>/" in the text as "OUT/", so that two runs into two folders compare.
std::string WithFolder(std::string text, const std::string& folder) {
  // The separator is part of the search, so a bare word such as "one" in a message stays as it is,
  // while "one/f0.cod" becomes "OUT/f0.cod".
  const std::string from = folder + terravex::kFolderSeparator;
  // The search resumes at the start of the inserted text, which none of the folder names used here
  // can match, so the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "OUT/");
  }
  return text;
}

TEST_F(ParallelBatchTest, FourAtOnceGiveTheOutputsLinesAndStatusOfOneAtATime) {
  using Kind = terravex::testkit::SceneryFileKind;
  // The largest file first, so that the files end in another order than they were given.
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    std::string name = "f" + std::to_string(i) + ".scn";
    // Sizes fall from 400,000 for f0 to 100,000 for f5, and each file has its own seed, so swapped
    // outputs would show up as different contents.
    AddScenery(name, GenerateScenery(Kind::Valid, 400'000 - 60'000 * static_cast<std::size_t>(i),
                                     100 + static_cast<std::uint64_t>(i)));
    files.push_back(name);
  }
  AddScenery("random.scn", GenerateScenery(Kind::Random, 50'000, 7));
  AddScenery("made.sc1", GenerateScenery(Kind::Sc1, 30'000, 8));
  fs::create_directory(work_ / "folder.scn");
  // The failing FILEs go among the good ones: f0, f1, missing, f2, folder, f3 and so on. Their
  // error lines therefore have a place in the order that can be checked.
  files.insert(files.begin() + 2, "missing.scn");
  files.insert(files.begin() + 4, "folder.scn");
  files.push_back("random.scn");
  files.push_back("made.sc1");

  struct Run {
    std::string folder;
    std::vector<std::string> jobs;
    Outcome outcome;
  };
  // The one-job run must stay first, since runs[0] is the reference below. The three entries also
  // cover the separate, attached and long spellings of the option; 0 asks for one job per core.
  Run runs[] = {{"one", {"-j", "1"}, {}}, {"four", {"-j4"}, {}}, {"cores", {"--jobs=0"}, {}}};
  for (Run& run : runs) {
    fs::create_directory(work_ / run.folder);
    std::vector<std::string> arguments = run.jobs;
    arguments.insert(arguments.end(), {"-o", run.folder});
    arguments.insert(arguments.end(), files.begin(), files.end());
    run.outcome = RunArguments(arguments);
  }
  const Run& one = runs[0];
  EXPECT_EQ(one.outcome.status, 1);
  // Proves that the reference holds a real error line, so that the comparisons below cannot pass
  // on empty texts.
  ASSERT_NE(one.outcome.errors.find("terravex: missing.scn: not found"), std::string::npos);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.folder);
    EXPECT_EQ(run.outcome.status, one.outcome.status);
    EXPECT_EQ(WithFolder(run.outcome.errors, run.folder),
              WithFolder(one.outcome.errors, one.folder));
    EXPECT_EQ(run.outcome.console, "");
    for (const fs::directory_entry& output : fs::directory_iterator(work_ / one.folder)) {
      std::string name = output.path().filename().string();
      SCOPED_TRACE(name);
      fs::path other = work_ / run.folder / name;
      ASSERT_TRUE(fs::exists(other));
      // Compared inside EXPECT_TRUE, so a mismatch does not print two whole files.
      EXPECT_TRUE(AfterTheHeadLine(ReadWholeFile(output.path())) ==
                  AfterTheHeadLine(ReadWholeFile(other)));
    }
    // The loop above only finds outputs that are missing from the other folder; equal counts also
    // rule out extra ones.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_ / run.folder), fs::directory_iterator()),
              std::distance(fs::directory_iterator(work_ / one.folder), fs::directory_iterator()));
  }
}

// Two FILEs that are one file through a folder link: each is refused with the same message
// however many decode at once, as one at a time, run after run.
TEST_F(ParallelBatchTest, OneFileByTwoNamesFailsTheSameWayAtOnceAsInTurn) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder link needs a privilege on Windows";
#endif
  fs::create_directory(work_ / "a");
  AddScenery("a/x.scn", GenerateScenery(terravex::testkit::SceneryFileKind::Valid, 20'000, 9));
  // The target is relative to the link's own folder, so "al" leads to "a" beside it.
  fs::create_directory_symlink("a", work_ / "al");
  // Even with one job, the first FILE is refused because of the second, so the expected result
  // does not depend on which one starts first.
  const Outcome one = RunArguments({"-q", "-j", "1", "al/x.scn", "a/x.scn"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.errors,
            "terravex: al/x.scn: Cannot create al/x.cod: it leads to a/x.cod\n"
            "terravex: a/x.scn: Cannot create a/x.cod: it leads to al/x.cod\n");
  // Thread timing differs between runs, so a single match would prove little.
  constexpr int kRuns = 20;
  for (int i = 0; i < kRuns; ++i) {
    Outcome four = RunArguments({"-q", "-j", "4", "al/x.scn", "a/x.scn"});
    EXPECT_EQ(four.status, one.status);
    EXPECT_EQ(four.errors, one.errors) << "run " << i;
  }
  EXPECT_FALSE(fs::exists(work_ / "a" / "x.cod"));
}

TEST_F(ParallelBatchTest, JobsWithStandardOutputAndBadCountsAreUsageErrors) {
  // The file exists, so the errors below cannot come from a missing FILE.
  AddScenery("a.scn", "\x04");
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"-j", "2", "-c", "a.scn"},
       "terravex: --jobs cannot be used with --stdout: the listings would have to wait in memory "
       "for their turn\n"},
      {{"--jobs=two", "a.scn"},
       "terravex: bad number of jobs 'two' for --jobs (a whole number, 0 for one per core)\n"},
      {{"-j-1", "a.scn"},
       "terravex: bad number of jobs '-1' for --jobs (a whole number, 0 for one per core)\n"},
  };
  for (const auto& [arguments, error] : errors) {
    Outcome out = RunArguments(arguments);
    // Status 2 marks a usage error, unlike the 1 of a batch in which a FILE failed.
    EXPECT_EQ(out.status, 2) << error;
    EXPECT_EQ(out.errors, error + "Try 'terravex --help' for more information.\n");
  }
}

}  // namespace
