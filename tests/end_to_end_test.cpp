// Runs the built tool in a temporary folder with the answers piped in, as a user's script
// would, and checks its console, its exit status and the files it leaves behind. Every scenery
// file's bytes and modification time are checked after each test by the fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/listing_text.h"
#include "support/scripted_run.h"
#include "support/system_texts.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::EndsWith;
using terravex::testkit::ReadWholeFile;
using terravex::testkit::WriteWholeFile;
using Outcome = terravex::testkit::ScriptedOutcome;
using terravex::testkit::kNoSymbolicLinks;
using terravex::testkit::kOnWindows;

// The prompts are matched byte for byte, trailing blank included, because the echoed answer
// follows on the same line. Most checks below look only at the console's tail, so a prompt found
// there also proves how far the questions got.
const std::string kNamePrompt = "Enter Filename to decode (without extension) - ";
// "\?" keeps the runs of question marks from being read as trigraphs.
const std::string kStartPrompt = "Start Decoding at (1-\?\?\?) ? ";
// Two blanks stand before the last question mark here, against one in the start prompt.
const std::string kStopPrompt = "Stop Decoding at (\?\?\?\?\?)  ? ";
using terravex::testkit::kBlocks;

// Binds the scripted-run fixture to the built tool. TERRAVEX_BINARY has to be defined when this
// file is compiled; scenery files, runs and the work folder all come from the base class.
class EndToEndTest : public terravex::testkit::ScriptedRunTest {
 protected:
  EndToEndTest() : ScriptedRunTest(TERRAVEX_BINARY) {}
};

using Names = std::vector<std::string>;

// The one full-length check of a successful run: console from banner to last progress line, folder
// contents, then the listing's text. The other tests check only the part that their own case
// changes.
TEST_F(EndToEndTest, ScriptedRunEchoesEachAnswerAndWritesTheListing) {
  // Three bytes make two records: 12 05 at position 1 and the lone 04 at position 3. That is why
  // the progress lines read 1 and 3, and the stop of 9 lies past the end of the file.
  AddScenery("valley.scn", "\x12\x05\x04");
  Outcome out = Run("scn\nVALLEY\n1\n9\n");
  EXPECT_EQ(out.status, 0);
  // The banner, the type answer echoed, and the folder's path as the directory listing's head.
  std::string head = std::string(29, ' ') + "Terravex \n" + std::string(34, ' ') + "Version 1.0\n";
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(out.console.rfind(head, 0), 0u) << out.console;
  EXPECT_NE(
      out.console.find("\n\n\nScenery Type (SCN or SC1) ? scn\n"
                       "------------------------- SCN Files ------------------------------\n" +
                       terravex::testkit::Utf8Name(work_) + "\nvalley  .scn      \n"),
      std::string::npos)
      << out.console;
  // The tail starts at " Bytes free" because the number before it depends on the disk the test
  // runs on.
  EXPECT_TRUE(EndsWith(out.console, " Bytes free\n" + std::string(66, '-') + "\n" + kNamePrompt +
                                        "VALLEY\n"
                                        "\n"
                                        "Input File Length =  3 \n"
                                        "Decoded data will be written to - VALLEY.COD\n"
                                        "\n" +
                                        kStartPrompt + "1\n" + kStopPrompt +
                                        "9\n"
                                        "P =  1        $1\n"
                                        "P =  3        $3\n"));
  // The typed name opened "valley.scn"; the listing and map take the name as typed.
  EXPECT_EQ(FolderNames(), (Names{"VALLEY.cod", "VALLEY.map", "valley.scn"}));
  // The first 22 bytes carry the run's date and time and are skipped. The size is asserted first
  // because substr throws when its start lies beyond the end of the text.
  std::string listing = ReadWholeFile(work_ / "VALLEY.cod");
  ASSERT_GT(listing.size(), 22u);
  // The description bar belongs in column 62: the position prefix takes 19 characters, "12 05 "
  // takes 6 and the padding 36, which makes 61. The unrecognised 04 gets no description, and its
  // line stays open, without a line end.
  EXPECT_EQ(listing.substr(22),
            "      Decode for VALLEY           Length of File  3 \r\n"
            "Starting @  1 \r\n\r\n" +
                kBlocks + "\r\n\r\n\r\n\r\n" + kBlocks + "\r\n\r\n" + "      1  $1      | 12 05 " +
                std::string(36, ' ') +
                "| L I N E  Color = Light Grey\r\n"
                "      3  $3      | 04 ");
}

// The run ends straight after the name, so the 1 and 9 are left unread. The folder check shows
// that neither output is created before the scenery file has been found.
TEST_F(EndToEndTest, MissingFileIsNotFoundAndCreatesNothing) {
  AddScenery("here.scn", "\x12\x05");
  Outcome out = Run("SCN\nnothere\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, kNamePrompt + "nothere\n *** File name not found ***\n"));
  EXPECT_EQ(FolderNames(), (Names{"here.scn"}));
}

// An empty file gets the same message and status as a missing one, and it must still be there
// afterwards.
TEST_F(EndToEndTest, EmptySceneryFileIsNotFoundAndLeftInPlace) {
  AddScenery("empty.scn", "");
  Outcome out = Run("SCN\nempty\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, "empty\n *** File name not found ***\n"));
  EXPECT_EQ(FolderNames(), (Names{"empty.scn"}));
}

// A matching name is not enough: the entry exists here, but as a folder, and is reported like a
// missing file.
TEST_F(EndToEndTest, SceneryNameThatIsAFolderIsNotFound) {
  AddScenery("other.scn", "\x12\x05");
  fs::create_directory(work_ / "folder.scn");
  Outcome out = Run("SCN\nfolder\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, "folder\n *** File name not found ***\n"));
  EXPECT_EQ(FolderNames(), (Names{"folder.scn", "other.scn"}));
}

// A missing folder is told apart from a missing file: the message names the path and adds the
// system's own error text, which differs by platform and so comes from a helper.
TEST_F(EndToEndTest, MissingFolderInTheNameEndsWithTheSystemsText) {
  AddScenery("other.scn", "\x12\x05");
  Outcome out = Run("SCN\nnodir/x\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, "nodir/x\nCannot open nodir/x.SCN: " +
                                        terravex::testkit::NoSuchFolderText() + "\n"));
}

// A start of 0 is a successful run that decodes nothing: no progress line follows the stop answer,
// and both outputs are created without even their dated heading.
TEST_F(EndToEndTest, StartZeroLeavesEmptyListingAndMap) {
  AddScenery("zero.scn", std::string(300, '\x04'));
  Outcome out = Run("SCN\nzero\n0\n100\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(EndsWith(out.console, kStartPrompt + "0\n" + kStopPrompt + "100\n"));
  EXPECT_EQ(FolderNames(), (Names{"zero.cod", "zero.map", "zero.scn"}));
  EXPECT_EQ(fs::file_size(work_ / "zero.cod"), 0u);
  EXPECT_EQ(fs::file_size(work_ / "zero.map"), 0u);
}

// Compares two equal runs with long filler written over the outputs in between. If the second run
// overwrote without truncating, the rest of the 100,000 filler bytes would trail the new text.
TEST_F(EndToEndTest, RunAgainOverOldListingAndMapReplacesThemWhole) {
  AddScenery("zero.scn", std::string(300, '\x04'));
  ASSERT_EQ(Run("SCN\nzero\n1\n300\n").status, 0);
  // The first line of each holds the date and time of the run.
  auto after_first_line = [&](const char* name) {
    // The search starts at index 2 so that a line end in the first two bytes is not taken for the
    // end of the dated line. With no later line feed, npos + 1 wraps to 0 and the whole text is
    // returned.
    std::string text = ReadWholeFile(work_ / name);
    return text.substr(text.find('\n', 2) + 1);
  };
  std::string listing = after_first_line("zero.cod");
  std::string map = after_first_line("zero.map");
  WriteWholeFile(work_ / "zero.cod", std::string(100'000, 'x'));
  WriteWholeFile(work_ / "zero.map", std::string(100'000, 'y'));
  ASSERT_EQ(Run("SCN\nzero\n1\n300\n").status, 0);
  EXPECT_EQ(after_first_line("zero.cod"), listing);
  EXPECT_EQ(after_first_line("zero.map"), map);
  // A start of 0 leaves both empty: files that hold bytes are still truncated.
  ASSERT_EQ(Run("SCN\nzero\n0\n300\n").status, 0);
  EXPECT_EQ(fs::file_size(work_ / "zero.cod"), 0u);
  EXPECT_EQ(fs::file_size(work_ / "zero.map"), 0u);
}

// "sC1" selects the .sc1 file, and "abc" is refused with a new question instead of ending the run.
// The stop of 0 lies below the start, yet one record is still decoded, so a single progress line
// is expected although the file has four bytes.
TEST_F(EndToEndTest, TypeInAnyCaseRedoFromStartAndAFractionalStart) {
  AddScenery("ridge.sc1", "\x04\x04\x04\x04");
  Outcome out = Run("sC1\nridge\nabc\n2.5\n\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_NE(out.console.find("ASD SC1 Files"), std::string::npos);
  // 2.5 addresses byte 2 (ties to even); the prefix rounds it half up to 3. An empty stop is 0.
  EXPECT_TRUE(EndsWith(out.console, kStartPrompt + "abc\nRedo from start\n? 2.5\n" + kStopPrompt +
                                        "\nP =  2.5      $2\n"));
  // The same record shows both roundings: 3 in the decimal column, $2 in the hexadecimal one.
  EXPECT_TRUE(EndsWith(ReadWholeFile(work_ / "ridge.cod"), "\r\n      3  $2      | 04 "));
}

// Each case cuts the input one answer later than the one before. In the last, "1" has no line end
// but still counts as the start answer, and it is the stop question that meets the end of input.
TEST_F(EndToEndTest, EndOfInputAtEachAnswerEndsWithInputPastEnd) {
  AddScenery("strip.scn", "\x12\x05");
  const std::pair<std::string, std::string> cases[] = {
      {"", "Scenery Type (SCN or SC1) ? \nInput past end\n"},
      {"SCN\n", kNamePrompt + "\nInput past end\n"},
      {"SCN\nstrip\n", kStartPrompt + "\nInput past end\n"},
      {"SCN\nstrip\n1", kStartPrompt + "1\n" + kStopPrompt + "\nInput past end\n"},
  };
  for (const auto& [answers, tail] : cases) {
    Outcome out = Run(answers);
    EXPECT_EQ(out.status, 1) << answers;
    EXPECT_TRUE(EndsWith(out.console, tail)) << answers;
  }
}

// Opening the listing for writing would follow the link and empty the scenery file, so the refusal
// has to come first. The fixture's check of the scenery bytes catches a truncation that the
// console text would not show.
TEST_F(EndToEndTest, ListingNameLinkedToTheSceneryIsRefusedBeforeAnythingIsTruncated) {
  if (kOnWindows) GTEST_SKIP() << kNoSymbolicLinks;
  AddScenery("BASE.scn", "\x12\x05\x04");
  // The link's target is relative, so it resolves within the link's own folder, whatever the
  // current directory is.
  fs::create_symlink("BASE.scn", work_ / "BASE.cod");
  Outcome out = Run("SCN\nBASE\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console,
                       "Decoded data will be written to - BASE.COD\n"
                       "Cannot create BASE.cod: it leads to the scenery file\n"));
  // No BASE.map appears: the run gives up before creating the map.
  EXPECT_EQ(FolderNames(), (Names{"BASE.cod", "BASE.scn"}));
}

// The same danger through the second output: the listing's name is free here, so only a check made
// for the map as well can refuse this run.
TEST_F(EndToEndTest, MapNameLinkedToTheSceneryIsRefused) {
  if (kOnWindows) GTEST_SKIP() << kNoSymbolicLinks;
  AddScenery("BASE.scn", "\x12\x05\x04");
  fs::create_symlink("BASE.scn", work_ / "BASE.map");
  Outcome out = Run("SCN\nBASE\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console, "Cannot create BASE.map: it leads to the scenery file\n"));
}

// /dev/full opens normally but fails every write for lack of space. The message is expected after
// the last progress line, so the walk of this short file finishes before the failure is reported.
TEST_F(EndToEndTest, FullDiskEndsWithAMessage) {
  if (kOnWindows || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  AddScenery("BASE.scn", "\x12\x05\x04");
  fs::create_symlink("/dev/full", work_ / "BASE.cod");
  Outcome out = Run("SCN\nBASE\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console,
                       "P =  3        $3\n"
                       "Cannot write BASE.cod: No space left on device\n"));
}

// Covers both outputs in turn. A folder cannot be opened as a file, and the system's text for that
// varies by platform. When the listing fails, no map may be left behind.
TEST_F(EndToEndTest, FolderInPlaceOfTheListingOrTheMap) {
  AddScenery("BASE.scn", "\x12\x05\x04");
  fs::create_directory(work_ / "BASE.cod");
  Outcome out = Run("SCN\nBASE\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console,
                       "Cannot create BASE.cod: " + terravex::testkit::FolderAsFileText() + "\n"));
  EXPECT_EQ(FolderNames(), (Names{"BASE.cod", "BASE.scn"}));

  // The listing's name has to be free again, or the second run would stop there and not reach the
  // map.
  fs::remove(work_ / "BASE.cod");
  fs::create_directory(work_ / "BASE.map");
  out = Run("SCN\nBASE\n1\n9\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(EndsWith(out.console,
                       "Cannot create BASE.map: " + terravex::testkit::FolderAsFileText() + "\n"));
}

// Positions around 2^24, where single precision can no longer hold every whole number. The decimal
// text has seven digits, so 16777215 already shows as 1.677722E+07 and the next lines repeat it.
// The hexadecimal column still rises by one, from $FFFFFE (16777214) to $1000002 (16777218), which
// shows that the walk itself keeps exact positions.
TEST_F(EndToEndTest, FileOverSixteenMebibytesIsWalkedToItsEnd) {
  // A sparse file of 16,777,218 bytes whose last five bytes are unknown record types.
  constexpr std::uintmax_t kLength = 16'777'218;
  AddSparseScenery("big.scn", kLength, "\x04\x04\x04\x04\x04");
  Outcome out = Run("SCN\nbig\n16777214\n20000000\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(EndsWith(out.console, kStopPrompt + "20000000\n"
                                                  "P =  1.677721E+07           $FFFFFE\n"
                                                  "P =  1.677722E+07           $FFFFFF\n"
                                                  "P =  1.677722E+07           $1000000\n"
                                                  "P =  1.677722E+07           $1000001\n"
                                                  "P =  1.677722E+07           $1000002\n"));
  // The leading % marks a number too wide for its seven-character field; it is printed whole and
  // pushes the rest of the line to the right.
  EXPECT_TRUE(
      EndsWith(ReadWholeFile(work_ / "big.cod"), "\r\n%16,777,214  $FFFFFE | 04 04 04 04 04 "));
}

TEST_F(EndToEndTest, ClosedConsoleEndsTheRunQuietly) {
  // Every unrecognised byte gives a progress line of at least 17 characters, so the output exceeds
  // 340,000 bytes. That is more than a pipe usually buffers, so the tool is still writing when the
  // reader leaves.
  AddScenery("strip.scn", std::string(20000, '\x04'));
  // The reader of the tool's output goes away after its first byte: the run ends as any
  // program writing into that pipe does, by SIGPIPE (a shell shows 128 + 13).
  Outcome out = RunWithOutputClosedAfterFirstByte("SCN\nstrip\n1\n20000\n");
  EXPECT_EQ(out.status, terravex::testkit::kOnWindows ? 1 : 141);
  // Quiet means that nothing reaches the error stream either.
  EXPECT_EQ(out.errors, "");
}

}  // namespace
