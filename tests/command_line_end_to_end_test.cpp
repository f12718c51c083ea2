// The built tool run with arguments in a temporary folder, as a script or makefile would run it:
// the listing and map of each FILE equal those of the dialogue run with the same answers, a
// failing file is one message and does not stop the others, and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_parts.h"
#include "support/scripted_run.h"
#include "support/system_texts.h"
#include "testkit/scenery_generator.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::kNoSymbolicLinks;
using terravex::testkit::kOnWindows;
using terravex::testkit::ReadWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;

const std::string kHint = "Try 'terravex --help' for more information.\n";

class CommandLineEndToEndTest : public terravex::testkit::ScriptedRunTest {
 protected:
  CommandLineEndToEndTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  // An output file without its first line, which holds the date and time of the run (the map's
  // first line is empty, so its second goes too).
  std::string AfterTheDate(const std::string& text) {
    std::size_t date_line_end = text.find('\n', 2);
    return date_line_end == std::string::npos ? text : text.substr(date_line_end + 1);
  }
  std::string FileAfterTheDate(const fs::path& path) { return AfterTheDate(ReadWholeFile(path)); }
};

using Names = std::vector<std::string>;

using terravex::testkit::GenerateScenery;

TEST_F(CommandLineEndToEndTest, EachFileGivesTheOutputsOfTheDialogueWithTheSameAnswers) {
  struct Scenery {
    std::string file;
    std::string bytes;
    std::string type;  // the dialogue's answer for the file's extension
  };
  const std::string samples = std::string(TERRAVEX_SOURCE_DIR) + "/samples/";
  const Scenery sceneries[] = {
      {"lake.scn", ReadWholeFile(samples + "lake.scn"), "SCN"},
      {"valley.sc1", ReadWholeFile(samples + "valley.sc1"), "SC1"},
      {"made.SC1", GenerateScenery(terravex::testkit::SceneryFileKind::Sc1, 20000, 21), "SC1"},
  };
  struct Case {
    std::vector<std::string> options;
    std::string type;  // empty: the file's own
    std::string start;
    std::string stop;  // empty: the file's length
    std::string folder;
    bool to_stdout;
  };
  const Case cases[] = {
      {{}, "", "1", "", "", false},
      {{"--type=scn", "-s", "40", "-e", "1500"}, "SCN", "40", "1500", "", false},
      {{"-o", "out"}, "", "1", "", "out/", false},
      {{"-c", "-s", "3"}, "", "3", "", "", true},
  };
  fs::create_directory(work_ / "out");
  for (const Scenery& scenery : sceneries) {
    AddScenery(scenery.file, scenery.bytes);
    std::string base = scenery.file.substr(0, scenery.file.rfind('.'));
    for (const Case& c : cases) {
      SCOPED_TRACE(scenery.file + " " + (c.options.empty() ? "" : c.options[0]));
      std::vector<std::string> arguments = c.options;
      arguments.push_back(scenery.file);
      Outcome batch = RunArguments(arguments);
      ASSERT_EQ(batch.status, 0) << batch.errors;
      fs::path listing = work_ / (c.folder + base + ".cod");
      fs::path map = work_ / (c.folder + base + ".map");
      std::string batch_listing = c.to_stdout ? batch.console : ReadWholeFile(listing);
      std::string batch_map = c.to_stdout ? "" : ReadWholeFile(map);
      if (c.to_stdout) {
        EXPECT_FALSE(fs::exists(listing));
      }
      fs::remove(listing);
      fs::remove(map);

      // The dialogue in the folder of the outputs, where the answer's name is the file.
      std::string type = c.type.empty() ? scenery.type : c.type;
      if (!c.folder.empty() || type != scenery.type) {
        AddScenery(c.folder + base + "." + type, scenery.bytes);
      }
      std::string stop = c.stop.empty() ? std::to_string(scenery.bytes.size()) : c.stop;
      Outcome dialogue = Run(type + "\n" + c.folder + base + "\n" + c.start + "\n" + stop + "\n");
      ASSERT_EQ(dialogue.status, 0) << dialogue.console;
      ASSERT_GT(ReadWholeFile(listing).size(), 1000u);
      EXPECT_TRUE(AfterTheDate(batch_listing) == FileAfterTheDate(listing));
      if (!c.to_stdout) {
        EXPECT_EQ(AfterTheDate(batch_map), FileAfterTheDate(map));
      }
      fs::remove(listing);
      fs::remove(map);
    }
  }
}

TEST_F(CommandLineEndToEndTest, BadFilesAmongGoodOnesEachGetOneMessageAndStatusOne) {
  if (kOnWindows) GTEST_SKIP() << kNoSymbolicLinks;
  AddScenery("a.scn", std::string(40, '\x04'));
  AddScenery("b.sc1", std::string(90, '\x04'));
  AddScenery("full.scn", "\x12\x05\x04");
  AddScenery("linked.scn", "\x04");
  fs::create_directory(work_ / "folder.scn");
  fs::create_symlink("linked.scn", work_ / "linked.cod");
  bool have_full = fs::exists("/dev/full");
  if (have_full) fs::create_symlink("/dev/full", work_ / "full.cod");
  Outcome out = RunArguments({"a.scn", "missing.scn", "folder.scn", "linked.scn",
                              have_full ? "full.scn" : "a.scn", "b.sc1"});
  EXPECT_EQ(out.status, 1);
  auto summary = [&](const std::string& listing, int records) {
    return listing + ": " + std::to_string(fs::file_size(work_ / listing)) + " bytes, " +
           std::to_string(records) + " records\n";
  };
  std::string full_line =
      have_full ? "terravex: full.scn: Cannot write full.cod: No space left on device\n"
                : summary("a.cod", 40);
  // The SC1 header is 73 bytes: its fields and then one record per byte after it.
  EXPECT_EQ(out.errors, summary("a.cod", 40) +
                            "terravex: missing.scn: not found, or not a regular file\n"
                            "terravex: folder.scn: not found, or not a regular file\n"
                            "terravex: linked.scn: Cannot create linked.cod: it leads to the "
                            "scenery file\n" +
                            full_line + summary("b.cod", 17));
  EXPECT_EQ(out.console, "");
  EXPECT_TRUE(fs::exists(work_ / "b.map"));
}

// The line names the file once: its own failure follows without the name, and the failure of
// another file (an output) names that one, joined to its folder by the system's separator.
TEST_F(CommandLineEndToEndTest, AFailureOfTheFileItselfNamesItOnce) {
  Outcome out = RunArguments({"nodir/lake.scn"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "terravex: nodir/lake.scn: Cannot open: " +
                            terravex::testkit::NoSuchFolderText() + "\n");

  AddScenery("lake.scn", "\x04");
  out = RunArguments({"-o", "nodir", "lake.scn"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, std::string("terravex: lake.scn: Cannot create nodir") +
                            terravex::kFolderSeparator +
                            "lake.cod: " + terravex::testkit::NoSuchFolderText() + "\n");
}

TEST_F(CommandLineEndToEndTest, ListingOnStandardOutputLeadingToTheSceneryIsRefused) {
  AddScenery("keep.scn", std::string(10, '\x04'));
  // Appending to the scenery file itself would make it grow as it is read.
  Outcome out = RunArguments({"-c", "keep.scn"}, "keep.scn");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors,
            "terravex: keep.scn: Cannot create standard output: it leads to the scenery file\n");
}

TEST_F(CommandLineEndToEndTest, HelpVersionAndUsageErrors) {
  Outcome help = RunArguments({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.console.rfind("Usage: terravex\n", 0), 0u);
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(RunArguments({"-V"}).console, "terravex 1.0\n");

  AddScenery("a.scn", "\x04");
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"--frobnicate", "a.scn"}, "terravex: unknown option '--frobnicate'\n"},
      {{"-s", "one", "a.scn"}, "terravex: bad position 'one' for --start\n"},
      {{"-t", "bgl", "a.scn"}, "terravex: bad type 'bgl' for --type (scn or sc1)\n"},
      {{"-c"}, "terravex: no FILE given\n"},
  };
  for (const auto& [arguments, error] : errors) {
    Outcome out = RunArguments(arguments);
    EXPECT_EQ(out.status, 2) << error;
    EXPECT_EQ(out.errors, error + kHint);
    EXPECT_EQ(out.console, "");
  }
  EXPECT_EQ(FolderNames(), Names{"a.scn"});
}

}  // namespace
