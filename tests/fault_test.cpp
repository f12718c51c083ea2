// Faults met on real machines, run end to end through the built tool: records cut short by
// the end of the file, stop positions beyond the exact range of single precision, outputs that
// cannot be written or lead back to the scenery file, scenery names that are no regular file,
// and the end of the input at every answer. Every scenery file keeps its bytes and its
// modification time (checked after each test by the fixture).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_run.h"
#include "support/system_texts.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::EndsWith;
using terravex::testkit::ReadWholeFile;
using Names = std::vector<std::string>;

const std::string kStartPrompt = "Start Decoding at (1-\?\?\?) ? ";
const std::string kStopPrompt = "Stop Decoding at (\?\?\?\?\?)  ? ";
const std::string kNotFound = " *** File name not found ***\n";
const std::string kSeparator = std::string(105, '\xDB') + "\r\n\r\n";
const std::string kCountedLabel = "|   ?0E? Variable length line\r\n";
const std::string kTerminatedLabel = "|   ?53? Variable length line\r\n";
const std::string kCutByTheEnd =
    "The file ends within the last record; its missing bytes are listed as 00\n";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The listing's lines after the header's second separator.
std::string Records(const std::string& listing) {
  std::size_t at = listing.rfind(kSeparator);
  return at == std::string::npos ? std::string() : listing.substr(at + kSeparator.size());
}

class FaultTest : public terravex::testkit::ScriptedRunTest {
 protected:
  FaultTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

TEST_F(FaultTest, RecordCutByTheEndListsItsMissingBytesAs00AndTheConsoleSaysSo) {
  // 0E 05 AA BB CC is a whole counted record; the 0E FF after it claims 255 bytes of which the
  // file holds two. The other 253 are listed as 00, not as the AA BB CC of the record before.
  AddScenery("BASE.scn", "\x0E\x05\xAA\xBB\xCC\x0E\xFF");
  terravex::testkit::ScriptedOutcome out = Run("SCN\nBASE\n1\n300\n");
  EXPECT_EQ(out.status, 0) << out.console;
  EXPECT_TRUE(EndsWith(out.console,
                       kStopPrompt + "300\nP =  1        $1\nP =  6        $6\n" + kCutByTheEnd));
  // Width 200: 60 bytes fit after the prefix, 67 on a line of their own, whose last blank
  // opens the next line, then 66 and the last 62; the tab to column 62 needs a line of its own.
  std::string expected = "      1  $1      | 0E 05 AA BB CC " + Spaces(27) + kCountedLabel +
                         "      6  $6      | 0E FF " + Repeat("00 ", 58) + "\r\n" + "00" +
                         Repeat(" 00", 66) + "\r\n" + " " + Repeat("00 ", 66) + "\r\n" +
                         Repeat("00 ", 62) + "\r\n" + Spaces(61) + kCountedLabel +
                         "    261  $105    | ";
  EXPECT_EQ(Records(ReadWholeFile(work_ / "BASE.cod")), expected);
}

TEST_F(FaultTest, TerminatorScanPastTheVeryEndMovesOnByOneByte) {
  // The 53 finds no byte 0x19 before the file ends: it lists no bytes, and the walk goes on
  // with the byte after it. Its scan read past the end, which the console notes. The stop lies far
  // beyond 16,777,216; the file's end ends the run.
  AddScenery("BASE.scn", "\x0E\x05\xAA\xBB\xCC\x53\x04\x07");
  terravex::testkit::ScriptedOutcome out = Run("SCN\nBASE\n1\n1E9\n");
  EXPECT_EQ(out.status, 0) << out.console;
  EXPECT_TRUE(EndsWith(out.console, kStopPrompt +
                                        "1E9\nP =  1        $1\nP =  6        $6\n"
                                        "P =  7        $7\nP =  8        $8\n" +
                                        kCutByTheEnd));
  std::string expected = "      1  $1      | 0E 05 AA BB CC " + Spaces(27) + kCountedLabel +
                         "      6  $6      | " + Spaces(42) + kTerminatedLabel +
                         "      7  $7      | 04 07 ";
  EXPECT_EQ(Records(ReadWholeFile(work_ / "BASE.cod")), expected);
}

TEST_F(FaultTest, StopBeyond16777216IsHeldExactly) {
  // 17 unknown bytes at positions 16,777,214 to 16,777,230 of a sparse file. Above 2^24 a
  // typed stop is held exactly, as are the positions themselves.
  constexpr std::uintmax_t kLength = 16'777'230;
  AddSparseScenery("big.scn", kLength, std::string(17, '\x04'));
  struct Case {
    std::string stop;
    int records;
    std::string last_progress;
  };
  const Case cases[] = {
      {"16777217", 4, "P =  1.677722E+07           $1000001\n"},
      {"16777219", 6, "P =  1.677722E+07           $1000003\n"},
      {"16777300", 17, "P =  1.677723E+07           $100000E\n"},  // the file's end first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stop " + c.stop);
    terravex::testkit::ScriptedOutcome out = Run("SCN\nbig\n16777214\n" + c.stop + "\n");
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(EndsWith(out.console, c.last_progress));
    std::size_t progress_lines = 0;
    for (std::size_t at = out.console.find("\nP = "); at != std::string::npos;
         at = out.console.find("\nP = ", at + 1)) {
      ++progress_lines;
    }
    EXPECT_EQ(progress_lines, static_cast<std::size_t>(c.records));
    EXPECT_EQ(Records(ReadWholeFile(work_ / "big.cod")),
              "%16,777,214  $FFFFFE | " + Repeat("04 ", c.records));
  }
}

TEST_F(FaultTest, MapOnAFullDiskEndsWithTheMessageAndTheListingStays) {
  if (terravex::testkit::kOnWindows || !fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  AddScenery("BASE.scn", "\x12\x05\x04");
  fs::create_symlink("/dev/full", work_ / "BASE.map");
  terravex::testkit::ScriptedOutcome out = Run("SCN\nBASE\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, "Cannot write BASE.map: No space left on device\n"));
  EXPECT_NE(ReadWholeFile(work_ / "BASE.cod").find("Decode for BASE"), std::string::npos);
}

TEST_F(FaultTest, FileSizeLimitEndsTheRunWithAMessageNotASignal) {
  if (terravex::testkit::kOnWindows) GTEST_SKIP() << "file-size limits are of POSIX systems";
  // 40 counted records of 255 bytes make a listing of about 30 KB, beyond a limit of 8 blocks
  // (4 or 8 KB); the screen output stays well below it. The listing fails when it is written,
  // and the map is still closed with its header.
  std::string record = "\x0E\xFF" + std::string(253, '\x5A');
  AddScenery("BASE.scn", Repeat(record, 40));
  terravex::testkit::ScriptedOutcome out = Run("SCN\nBASE\n1\n100000\n", "ulimit -f 8; ");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, "Cannot write BASE.cod: File too large\n"));
  EXPECT_NE(ReadWholeFile(work_ / "BASE.map").find("Map for BASE"), std::string::npos);
}

TEST_F(FaultTest, EscapeBytesInANameAreShownAsQuestionMarksAtATerminal) {
  if (terravex::testkit::kOnWindows) GTEST_SKIP() << "pseudo-terminals are of POSIX systems";
  // Written to a terminal, this name would set its window title.
  AddScenery("a\x1b]0;owned\x07.scn", "\x12\x05");
  terravex::testkit::ScriptedOutcome at_terminal = RunAtTerminal("SCN\nnothere\n");
  EXPECT_EQ(at_terminal.status, 1);
  EXPECT_NE(at_terminal.console.find("\r\na?]0;owned?.scn      \r\n"), std::string::npos)
      << at_terminal.console;
  EXPECT_EQ(at_terminal.console.find("\x1b]"), std::string::npos);
  // A transcript through a pipe keeps the name's bytes.
  terravex::testkit::ScriptedOutcome piped = Run("SCN\nnothere\n");
  EXPECT_NE(piped.console.find("\na\x1b]0;owned\x07.scn      \n"), std::string::npos);
}

TEST_F(FaultTest, ZeroByteInATypedNameIsShownInTheMessage) {
  AddScenery("lake.scn", "\x12\x05");
  terravex::testkit::ScriptedOutcome out = Run(std::string("SCN\nla\0ke\n1\n1\n", 14));
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console,
                       "\nCannot open la^@ke.SCN: " + terravex::testkit::InvalidNameText() + "\n"));
}

TEST_F(FaultTest, BothOutputNamesAreCheckedBeforeEitherIsEmptied) {
  if (terravex::testkit::kOnWindows) GTEST_SKIP() << "the names are put in place by a POSIX shell";
  const std::string old_listing = "an old listing\r\n";
  const std::string old_map = "an old map\r\n";
  struct Case {
    std::string what;
    std::string setup;  // shell text that puts the failing name in place
    std::string message;
  };
  const Case cases[] = {
      {"the map links to the scenery file", "ln -s BASE.scn BASE.map; ",
       "Cannot create BASE.map: it leads to the scenery file"},
      {"the listing links to the scenery file", "ln -s BASE.scn BASE.cod; ",
       "Cannot create BASE.cod: it leads to the scenery file"},
      {"the map is a folder", "mkdir BASE.map; ", "Cannot create BASE.map: Is a directory"},
      {"the map links to the listing", "ln -s BASE.cod BASE.map; ",
       "Cannot create BASE.map: it leads to the listing file"},
      // A map that cannot be created (as with no descriptor left under `ulimit -n 5`, which the
      // sanitizers' own needs would upset here): its link leads into a folder that is missing.
      {"the map cannot be created", "ln -s missing/BASE.map BASE.map; ",
       "Cannot create BASE.map: No such file or directory"},
  };
  AddScenery("BASE.scn", "\x12\x05\x04");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"BASE.cod", "BASE.map"}) fs::remove_all(work_ / name);
    // The old file of the name that is not refused.
    bool listing_refused = c.message.find("BASE.cod") != std::string::npos;
    fs::path kept = work_ / (listing_refused ? "BASE.map" : "BASE.cod");
    std::string kept_bytes = listing_refused ? old_map : old_listing;
    terravex::testkit::WriteWholeFile(kept, kept_bytes);
    terravex::testkit::ScriptedOutcome out = Run("SCN\nBASE\n1\n9\n", c.setup);
    EXPECT_EQ(out.status, 1) << out.errors;
    EXPECT_TRUE(
        EndsWith(out.console, "Decoded data will be written to - BASE.COD\n" + c.message + "\n"));
    EXPECT_EQ(ReadWholeFile(kept), kept_bytes);
  }
}

TEST_F(FaultTest, EndOfInputAtThePositionQuestionsLeavesOldOutputsAsTheyWere) {
  AddScenery("BASE.scn", "\x12\x05\x04");
  for (const std::string answers : {"SCN\nBASE\n", "SCN\nBASE\n1\n", "SCN\nBASE\nx\n"}) {
    SCOPED_TRACE(answers);
    terravex::testkit::WriteWholeFile(work_ / "BASE.cod", "an old listing");
    terravex::testkit::WriteWholeFile(work_ / "BASE.map", "an old map");
    terravex::testkit::ScriptedOutcome out = Run(answers);
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(EndsWith(out.console, "\nInput past end\n"));
    EXPECT_EQ(ReadWholeFile(work_ / "BASE.cod"), "an old listing");
    EXPECT_EQ(ReadWholeFile(work_ / "BASE.map"), "an old map");
  }
}

TEST_F(FaultTest, FailureIsAlsoOnStandardErrorWhenTheScreenIsNoTerminal) {
  AddScenery("BASE.scn", "\x12\x05\x04");
  // The screen output goes to a file: the message stands there and on standard error.
  terravex::testkit::ScriptedOutcome to_file = Run("SCN\nnothere\n");
  EXPECT_EQ(to_file.status, 1);
  EXPECT_TRUE(EndsWith(to_file.console, "nothere\n" + kNotFound));
  EXPECT_EQ(to_file.errors, kNotFound);
  // A run that ends normally writes nothing there.
  EXPECT_EQ(Run("SCN\nBASE\n1\n9\n").errors, "");
  if (terravex::testkit::kOnWindows) GTEST_SKIP() << "pseudo-terminals are of POSIX systems";
  // At a terminal, which shows standard error too, the message stands once.
  terravex::testkit::ScriptedOutcome at_terminal = RunAtTerminal("SCN\nnothere\n");
  EXPECT_EQ(at_terminal.status, 1);
  std::size_t first = at_terminal.console.find("File name not found");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(at_terminal.console.find("File name not found", first + 1), std::string::npos);
}

TEST_F(FaultTest, OutputHardLinkedToTheSceneryIsRefused) {
  // A hard link is the scenery file under another name; permission bits would not stop root.
  for (const std::string output : {"BASE.cod", "BASE.map"}) {
    SCOPED_TRACE(output);
    fs::remove(work_ / "BASE.cod");
    fs::remove(work_ / "BASE.map");
    AddScenery("BASE.scn", "\x12\x05\x04");
    fs::create_hard_link(work_ / "BASE.scn", work_ / output);
    terravex::testkit::ScriptedOutcome out = Run("SCN\nBASE\n1\n9\n");
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(
        EndsWith(out.console, "Cannot create " + output + ": it leads to the scenery file\n"));
    EXPECT_EQ(ReadWholeFile(work_ / "BASE.scn"), "\x12\x05\x04");
  }
}

TEST_F(FaultTest, SceneryNameThatIsNoRegularFileIsNotFound) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs and symbolic links are made here by POSIX calls; the Windows devices "
                  "have a test of their own";
#else
  AddScenery("real.scn", "\x12\x05");
  ASSERT_EQ(::mkfifo((work_ / "pipe.scn").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", work_ / "null.scn");
  fs::create_symlink("nowhere.scn", work_ / "gone.scn");
  fs::create_symlink(".", work_ / "here.scn");
  for (const std::string name : {"pipe", "null", "gone", "here"}) {
    SCOPED_TRACE(name);
    terravex::testkit::ScriptedOutcome out = Run("SCN\n" + name + "\n1\n9\n");
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(EndsWith(out.console, name + "\n" + kNotFound));
  }
  EXPECT_EQ(FolderNames(), (Names{"gone.scn", "here.scn", "null.scn", "pipe.scn", "real.scn"}));
#endif
}

TEST_F(FaultTest, EndOfInputAtEveryAnswerKeepsWhatWasCreated) {
  AddScenery("strip.scn", "\x12\x05");
  const Names only_scenery{"strip.scn"};
  const Names with_outputs{"strip.cod", "strip.map", "strip.scn"};
  struct Case {
    std::string answers;
    std::string tail;
    Names names;
  };
  const Case cases[] = {
      {"", "Scenery Type (SCN or SC1) ? \nInput past end\n", only_scenery},
      {"SCN\n", "(without extension) - \nInput past end\n", only_scenery},
      {"SCN\nstrip\n", kStartPrompt + "\nInput past end\n", with_outputs},
      {"SCN\nstrip\nabc\n", kStartPrompt + "abc\nRedo from start\n? \nInput past end\n",
       with_outputs},
      {"SCN\nstrip\n1\n", kStopPrompt + "\nInput past end\n", with_outputs},
      {"SCN\nstrip\n1\nx\n",
       kStopPrompt + "x\nRedo from start\n" + kStopPrompt + "\nInput past end\n", with_outputs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    fs::remove(work_ / "strip.cod");
    fs::remove(work_ / "strip.map");
    terravex::testkit::ScriptedOutcome out = Run(c.answers);
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(EndsWith(out.console, c.tail));
    EXPECT_EQ(FolderNames(), c.names);
    if (c.names == with_outputs) {
      EXPECT_EQ(fs::file_size(work_ / "strip.cod"), 0u);
      EXPECT_EQ(fs::file_size(work_ / "strip.map"), 0u);
    }
  }
}

}  // namespace
