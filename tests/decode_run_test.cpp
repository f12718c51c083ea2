// Whole decode runs in memory: scripted answers, files in a map, a fixed clock. The expected
// transcripts and listings are written out from the rules of the dialogue and the listing line.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dialogue.h"
#include "app/number_answer.h"
#include "app/run_outcome.h"
#include "platform/run_failure.h"
#include "support/listing_text.h"
#include "support/scripted_run.h"
#include "testkit/memory_file.h"
#include "testkit/memory_platform.h"
#include "testkit/memory_run.h"

namespace terravex {
namespace {

using testkit::HexBytes;
using testkit::PadTo;

// 5 January 2001, 9:04:59.50: the headers show 01-05-2001 and 09:05:00.
constexpr ClockReading kClock = testkit::kMemoryRunClock;

// Constants at namespace scope in one file are initialised in the order they are written, so this
// indent must stay above the banner that is built from it.
const std::string kSpaces29(29, ' ');
const std::string kBanner = kSpaces29 + "Terravex \n" + kSpaces29 + "     Version 1.0\n" +
                            kSpaces29 + "Written by Varnholt\n" + kSpaces29 +
                            "Send comments and findings to the Terravex team\n\n\n";
const std::string kScnHead = "------------------------- SCN Files ------------------------------\n";
const std::string kSc1Head = "------------------------ASD SC1 Files ----------------------------\n";
const std::string kRule = std::string(66, '-') + "\n";
const std::string kNamePrompt = "Enter Filename to decode (without extension) - ";
// "\?" keeps the runs of question marks from being read as trigraphs.
const std::string kStartPrompt = "Start Decoding at (1-\?\?\?) ? ";
const std::string kStopPrompt = "Stop Decoding at (\?\?\?\?\?)  ? ";
// The leading blank belongs to the text: the tests pad the line to 62 first and then append this,
// for a recognised FF both on a prefix line and at column 1.
const std::string kEndOfData = " ?FF?  ************ End of Data ***********";
const std::string kCutByTheEnd =
    "The file ends within the last record; its missing bytes are listed as 00\n";

using testkit::Crlf;
using testkit::EndsWith;
using testkit::FixedClock;
using testkit::kBlocks;
using testkit::MemoryConsole;
using testkit::MemoryFile;
using testkit::MemoryFileSystem;

using testkit::MemoryRun;

// The headers of a listing for `name` of `length` bytes from `start`, up to the first prefix.
std::string ListingHead(const std::string& name, const std::string& length_text,
                        const std::string& start_text) {
  std::string decode_for = "Decode for " + name;
  std::string line = "01-05-2001    09:05:00      " + decode_for;
  // The name varies in length while "Length of File" stands at a fixed column, so the gap is
  // computed. For "strip" the text so far is 44 characters long and 13 blanks follow. The map
  // header has no such padding.
  line = PadTo(line, 57) + "Length of File " + length_text + " \n";
  // Callers pass the number texts with the blank that stands before a number without a minus sign,
  // such as " 7" or " .5"; without it the header would be one column short.
  return line + "Starting @ " + start_text + " \n\n" + kBlocks + "\n\n" + "\n\n" + kBlocks + "\n\n";
}

// ---------------------------------------------------------------------------------------------
// A whole run, every byte of the transcript, the listing and the map.

TEST(DecodeRunTest, WholeRunWithBareBytesEndOfDataAndAnOpenLastLine) {
  // The stop of 100 lies far beyond the seven bytes, so it is the end of the file that ends this
  // walk, not the typed stop.
  MemoryRun run({"SCN", "strip", "1", "100"});
  run.fs.AddFile("strip.scn", HexBytes("04 07 08 FF 12 05 0A"));
  ASSERT_EQ(run.Go(), 0);

  // One progress line appears for each record, not for each byte: 12 05 takes positions 5 and 6,
  // so the line for 5 is followed by the one for 7. The listing's name is shown in capitals
  // although the file itself is created as strip.cod.
  EXPECT_EQ(run.transcript(), kBanner + "Scenery Type (SCN or SC1) ? SCN\n" + kScnHead +
                                  "/scenery\n"
                                  "strip   .scn      \n"
                                  " 1000000 Bytes free\n" +
                                  kRule + kNamePrompt +
                                  "strip\n"
                                  "\n"
                                  "Input File Length =  7 \n"
                                  "Decoded data will be written to - STRIP.COD\n"
                                  "\n" +
                                  kStartPrompt + "1\n" + kStopPrompt +
                                  "100\n"
                                  "P =  1        $1\n"
                                  "P =  2        $2\n"
                                  "P =  3        $3\n"
                                  "P =  4        $4\n"
                                  "P =  5        $5\n"
                                  "P =  7        $7\n");
  EXPECT_EQ(run.console.clears(), 1);

  // Three bare bytes after the first prefix; FF closes their line and starts at column 1; the
  // last byte is unrecognised, so the listing ends with it and no line end.
  std::string body = "      1  $1      | 04 07 08 \n" + PadTo("FF ", 62) + kEndOfData + "\n" +
                     PadTo("      5  $5      | 12 05 ", 62) + "| L I N E  Color = Light Grey\n" +
                     "      7  $7      | 0A ";
  // The output files end their lines with CR LF while the transcript has LF alone. Expected file
  // texts are therefore written with plain line feeds and converted by Crlf in one go.
  EXPECT_EQ(run.fs.Contents("strip.cod"), Crlf(ListingHead("strip", " 7", " 1") + body));
  // The map holds just its header here, after an empty first line, and the length follows the name
  // without padding.
  EXPECT_EQ(run.fs.Contents("strip.map"),
            Crlf("\n01-05-2001    09:05:00      Map for strip Length of File  7 \n"));
}

// The stop is inclusive: the record at 5 is still decoded. A recognised record closes its line and
// writes the prefix of the next position, so the listing ends in an open prefix for 7 although
// nothing is decoded there. As the first record, FF stands on the prefix line itself and has no
// line to close.
TEST(DecodeRunTest, ListingEndsWithTheNextPrefixAfterARecognisedLastRecord) {
  MemoryRun run({"SCN", "strip", "4", "5"});
  run.fs.AddFile("strip.scn", HexBytes("04 07 08 FF 12 05 0A"));
  ASSERT_EQ(run.Go(), 0);
  std::string body = PadTo("      4  $4      | FF ", 62) + kEndOfData + "\n" +
                     PadTo("      5  $5      | 12 05 ", 62) + "| L I N E  Color = Light Grey\n" +
                     "      7  $7      | ";
  EXPECT_EQ(run.fs.Contents("strip.cod"), Crlf(ListingHead("strip", " 7", " 4") + body));
  // The transcript has no progress line for 7, which shows that the last prefix in the listing
  // does not mean that a record was begun.
  EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + "5\nP =  4        $4\nP =  5        $5\n"));
}

// ---------------------------------------------------------------------------------------------
// The dialogue.

TEST(DecodeRunTest, TypeAnswerSelectsSc1OnlyForSc1InAnyCase) {
  struct Case {
    std::string answer;
    bool sc1;
  };
  // Blanks and tabs around the answer are dropped and letter case is ignored, but a blank inside
  // or a further character makes it a different answer. Whatever is not SC1, the empty answer
  // included, selects SCN.
  const Case cases[] = {{"SC1", true}, {"sc1", true},   {" Sc1\t", true},
                        {"sC1", true}, {"SCN", false},  {"scn", false},
                        {"", false},   {"SC 1", false}, {"SC1X", false}};
  for (const Case& c : cases) {
    MemoryRun run({c.answer});  // the input ends at the name prompt
    run.fs.AddFile("a.scn", "x");
    run.fs.AddFile("b.sc1", "x");
    EXPECT_EQ(run.Go(), 1) << c.answer;
    // One file of each type is present, so the listing itself proves the choice. An entry is the
    // name filled up to 8 columns, the extension and six more columns, 18 in all.
    std::string listed = c.sc1 ? kSc1Head + "/scenery\nb       .sc1      \n"
                               : kScnHead + "/scenery\na       .scn      \n";
    // The answer is repeated as given, with its blanks and tab, even though the comparison ignores
    // them. The line feed before the message closes the line that the unanswered prompt left open.
    EXPECT_EQ(run.transcript(), kBanner + "Scenery Type (SCN or SC1) ? " + c.answer + "\n" +
                                    listed + " 1000000 Bytes free\n" + kRule + kNamePrompt +
                                    "\nInput past end\n")
        << c.answer;
  }
}

TEST(DecodeRunTest, DirectoryListingShowsMatchingEntriesUnsortedFourToALine) {
  // The free space is chosen above 4,294,967,295, so that a count held in 32 bits would show up as
  // a wrong number.
  MemoryRun run({"scn"}, "/home/pilot/scenery", 5'000'000'000ULL);
  MemoryFileSystem& fs = run.fs;
  fs.AddFile("b.scn", "x");
  fs.AddFile("notes.txt", "x");
  fs.AddFile("A.SCN", "x");
  // A folder whose name has the right extension is listed too; "<DIR> " fills the same six columns
  // that are blank after a file, so the next entry keeps its place.
  fs.AddFolder("maps.Scn");
  fs.AddFile("x.sc1", "x");
  fs.AddFile("averyveryverylongname.scn", "x");  // written whole, not moved by the fit rule
  fs.AddFile("c.scn", "x");
  EXPECT_EQ(run.Go(), 1);
  std::string listing =
      "/home/pilot/scenery\n"
      "b       .scn      A       .SCN      maps    .Scn<DIR> "
      "averyveryverylongname.scn      \n"
      "c       .scn      \n"
      " 5000000000 Bytes free\n";
  // Entries stand in the order they were added and keep their own letter case, while notes.txt and
  // x.sc1 are left out and take no place in the row of four.
  EXPECT_EQ(run.transcript(), kBanner + "Scenery Type (SCN or SC1) ? scn\n" + kScnHead + listing +
                                  kRule + kNamePrompt + "\nInput past end\n");
}

TEST(DecodeRunTest, ControlBytesInListedNamesAreHiddenOnlyAtATerminal) {
  // An escape sequence that would set a terminal's window title, a line feed (kept, as every
  // line end is), a DEL, and the CSI control as a UTF-8 character and as a single byte.
  const std::string name =
      "a\x1b]0;owned\x07\n\x7f\xc2\x9b"
      "2J\x9b"
      "2J.scn";
  // The folder line goes through the same replacement as the names, so it carries an escape
  // sequence of its own.
  const std::string folder = "/home/\x1b[2J";
  struct Case {
    const char* what;
    bool terminal;
    CharacterSet set;
    std::string shown_folder;
    std::string shown_name;
  };
  // The character set decides how C2 9B is shown. In UTF-8 the two bytes are one control character
  // and become a single '?'. In a single-byte set C2 is a printable character and stays, and 9B
  // alone becomes '?'. Into a pipe the bytes go unchanged, so a saved transcript keeps the real
  // names.
  const Case cases[] = {
      {"UTF-8 terminal", true, CharacterSet::Utf8, "/home/?[2J", "a?]0;owned?\n??2J?2J.scn      "},
      {"single-byte terminal", true, CharacterSet::EightBit, "/home/?[2J",
       "a?]0;owned?\n?\xc2?2J?2J.scn      "},
      {"pipe", false, CharacterSet::Utf8, folder, name + "      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRun run({"SCN"}, folder);
    run.console.set_output_is_terminal(c.terminal);
    run.console.set_character_set(c.set);
    run.fs.AddFile(name, "x");
    EXPECT_EQ(run.Go(), 1);
    // The heading before and the line feed after are part of the searched text, so the folder and
    // the name must be shown exactly and in their places.
    EXPECT_NE(run.transcript().find(kScnHead + c.shown_folder + "\n" + c.shown_name + "\n"),
              std::string::npos)
        << run.transcript();
  }
}

// Piped answers are repeated on the screen, so that a transcript reads like a typed one; at a
// terminal their control characters are shown as '?' too, as is the typed name wherever the
// screen shows it.
TEST(DecodeRunTest, RepeatedAnswersAndTheNameShowNoControlsAtATerminal) {
  // This is not SC1 once trimmed, so it selects SCN and the run goes on to its end in all three
  // cases.
  const std::string type = "SC\x1b]0;PWN\x07N";  // would set the window's title
  // The literal is split after \x9b because a hexadecimal escape takes in every hexadecimal digit
  // that follows; the 2 would otherwise become part of it.
  const std::string name =
      "st\xc2\x9b"
      "2Jrip";
  struct Case {
    const char* what;
    bool terminal;
    CharacterSet set;
    std::string shown_type;
    std::string shown_listing;
  };
  const Case cases[] = {
      {"UTF-8 terminal", true, CharacterSet::Utf8, "SC?]0;PWN?N", "ST?2JRIP.COD"},
      {"single-byte terminal", true, CharacterSet::EightBit, "SC?]0;PWN?N", "ST\xc2?2JRIP.COD"},
      {"pipe", false, CharacterSet::Utf8, type,
       "ST\xc2\x9b"
       "2JRIP.COD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRun run({type, name, "1", "1"});
    run.console.set_output_is_terminal(c.terminal);
    run.console.set_character_set(c.set);
    // The file is added with a capital extension and still opens, by the match that ignores letter
    // case. Its single byte is enough for the one record from 1 to 1.
    run.fs.AddFile(name + ".SCN", "\x04");
    EXPECT_EQ(run.Go(), 0) << run.transcript();
    EXPECT_NE(run.transcript().find("(SCN or SC1) ? " + c.shown_type + "\n"), std::string::npos)
        << run.transcript();
    EXPECT_NE(run.transcript().find("written to - " + c.shown_listing + "\n"), std::string::npos)
        << run.transcript();
    // Beyond the two places checked above, no escape byte may stand anywhere in a terminal's
    // transcript, the directory listing included. The pipe case is left out because there the type
    // answer keeps its escape byte.
    if (c.terminal) {
      EXPECT_EQ(run.transcript().find('\x1b'), std::string::npos) << run.transcript();
    }
  }
}

// The fourth entry ends its row by itself, and the end of the listing adds a line end of its own.
// After a row that is not full, that same line end merely closes the row, so no empty line
// appears.
TEST(DecodeRunTest, FullLastRowOfTheDirectoryListingIsFollowedByAnEmptyLine) {
  MemoryRun run({"SCN"});
  for (const char* name : {"a.scn", "b.scn", "c.scn", "d.scn"}) run.fs.AddFile(name, "x");
  EXPECT_EQ(run.Go(), 1);
  EXPECT_NE(run.transcript().find("/scenery\na       .scn      b       .scn      c       .scn      "
                                  "d       .scn      \n\n 1000000 Bytes free\n"),
            std::string::npos);
}

// The run ends before the free space and the name prompt, so the second answer must still be
// waiting. The check looks at the extension: a file of the other type does not count.
TEST(DecodeRunTest, NoFileOfTheTypeEndsWithFileNotFound) {
  MemoryRun run({"SC1", "never asked"});
  run.fs.AddFile("only.scn", "x");
  EXPECT_EQ(run.Go(), 1);
  EXPECT_EQ(run.transcript(), kBanner + "Scenery Type (SCN or SC1) ? SC1\n" + kSc1Head +
                                  "/scenery\nFile not found\n");
  EXPECT_EQ(run.console.answers_left(), 1u);
}

// An empty or blank answer counts as the number 0, so it is not refused with "Redo from start".
// The start is judged after both prompts, which is why the stop is still asked, and the run ends
// with status 0.
TEST(DecodeRunTest, StartOfZeroOrBelowEndsAfterTheStopPromptWithEmptyFiles) {
  for (std::string start : {"0", "-5", "", "  ", "-0"}) {
    MemoryRun run({"SCN", "strip", start, "100"});
    run.fs.AddFile("strip.scn", HexBytes("12 05"));
    EXPECT_EQ(run.Go(), 0) << start;
    EXPECT_TRUE(EndsWith(run.transcript(), "Decoded data will be written to - STRIP.COD\n\n" +
                                               kStartPrompt + start + "\n" + kStopPrompt + "100\n"))
        << start;
    // Both files are created before the start is asked, but the headers are written after it is
    // accepted. Existence and empty contents are therefore checked separately.
    EXPECT_TRUE(run.fs.Exists("strip.cod"));
    EXPECT_TRUE(run.fs.Exists("strip.map"));
    EXPECT_EQ(run.fs.Contents("strip.cod"), "");
    EXPECT_EQ(run.fs.Contents("strip.map"), "");
  }
}

// The stop is compared after a record has been decoded, so at least one record is listed whatever
// it says. An empty stop is 0 and behaves like any other stop below the start.
TEST(DecodeRunTest, StopAtOrBelowTheStartOrEmptyDecodesExactlyOneRecord) {
  for (std::string stop : {"2", "3", "", "-1"}) {
    MemoryRun run({"SCN", "strip", "3", stop});
    run.fs.AddFile("strip.scn", HexBytes("04 04 12 05 04 04"));
    EXPECT_EQ(run.Go(), 0) << stop;
    EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + stop + "\nP =  3        $3\n")) << stop;
    // The record 12 05 at position 3 is followed by the prefix for 5, and the bytes 04 there stay
    // unlisted.
    EXPECT_TRUE(EndsWith(run.fs.Contents("strip.cod"),
                         Crlf(PadTo("      3  $3      | 12 05 ", 62) +
                              "| L I N E  Color = Light Grey\n      5  $5      | ")))
        << stop;
  }
}

// The start is not checked against the length of the file. The one record is decoded from zeros
// and the run still returns 0, with a closing message that the record was cut by the end.
TEST(DecodeRunTest, StartBeyondTheEndDecodesOneRecordFromBeyondTheEnd) {
  MemoryRun run({"SCN", "strip", "10", "100"});
  run.fs.AddFile("strip.scn", HexBytes("12 05 04"));
  EXPECT_EQ(run.Go(), 0);
  EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + "100\nP =  10       $A\n" + kCutByTheEnd));
  // The bytes beyond the end read as 0: a record of type 00, six bytes long.
  EXPECT_NE(run.fs.Contents("strip.cod").find("     10  $A      | 00 00 00 "), std::string::npos);
}

// A refused answer uses up one scripted answer, so the script holds two for each number: abc then
// 3.5 for the start, 1,5 then 400 for the stop.
TEST(DecodeRunTest, RedoFromStartAsksTheStartWithTheMarkAloneAndTheStopWithItsPrompt) {
  MemoryRun run({"SCN", "strip", "abc", "3.5", "1,5", "400"});
  run.fs.AddFile("strip.scn", HexBytes("04 04 04 04 04"));
  // The walk keeps the fraction and adds 1 for each unrecognised byte: 3.5, then 4.5, which is
  // still within the length 5, then 5.5, which is past it. That gives two progress lines, and both
  // show $4 because 4.5 also rounds to the even 4.
  EXPECT_EQ(run.Go(), 0);
  // 3.5 addresses byte 4 (ties to even), and the prefix rounds it half up to 4 as well.
  EXPECT_TRUE(EndsWith(run.transcript(), kStartPrompt +
                                             "abc\n"
                                             "Redo from start\n"
                                             "? 3.5\n" +
                                             kStopPrompt +
                                             "1,5\n"
                                             "Redo from start\n" +
                                             kStopPrompt +
                                             "400\n"
                                             "P =  3.5      $4\n"
                                             "P =  4.5      $4\n"));
  EXPECT_TRUE(
      EndsWith(run.fs.Contents("strip.cod"), Crlf("Starting @  3.5 \n\n" + kBlocks + "\n\n\n\n" +
                                                  kBlocks + "\n\n      4  $4      | 04 04 ")));
}

// A start of .5 is above zero and so passes the check that ends a run quietly for 0. The failure
// comes later, when the rounded position 0 is used to read a byte, so by then the progress line,
// the headers and the prefix have been written and must be kept.
TEST(DecodeRunTest, StartThatRoundsToZeroEndsWithBadRecordNumberKeepingTheHeaders) {
  MemoryRun run({"SCN", "strip", ".5", "9"});
  run.fs.AddFile("strip.scn", HexBytes("04 04"));
  EXPECT_EQ(run.Go(), 1);
  EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + "9\nP =  .5       $0\nBad record number\n"));
  // The prefix rounds .5 half up to 1; the hexadecimal text rounds it to the even 0.
  EXPECT_EQ(run.fs.Contents("strip.cod"),
            Crlf(ListingHead("strip", " 2", " .5") + "      1  $0      | "));
}

// 2147483648 is 2 to the power 31, one more than a signed 32-bit number holds. The conversion
// fails before the first progress line, so the message follows the stop answer directly.
TEST(DecodeRunTest, PositionBeyondThirtyTwoBitsEndsWithOverflow) {
  MemoryRun run({"SCN", "strip", "2147483648", "9"});
  run.fs.AddFile("strip.scn", HexBytes("04 04"));
  EXPECT_EQ(run.Go(), 1);
  EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + "9\nOverflow\n"));
}

TEST(ParseNumberAnswerTest, AcceptsSignDigitsPointAndExponent) {
  struct Case {
    const char* answer;
    double value;
  };
  // Values below 2^24 in magnitude are rounded to single precision. Between 2^23 and 2^24 singles
  // are whole numbers, so 16777215.5 lies halfway and goes to the even 16777216. 1e-50 is below
  // the smallest single and becomes 0. The letter D marks an exponent just as E does.
  const Case cases[] = {
      {"", 0.0},
      {"   ", 0.0},
      {"12", 12.0},
      {"  12 \t", 12.0},
      {"+3", 3.0},
      {"-2.5", -2.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E3", 1000.0},
      {"1d2", 100.0},
      {"2e-1", 0.2f},  // below 2^24: rounded to single precision
      {"1.5D+1", 15.0},
      {"0.1", 0.1f},
      {"1e-50", 0.0},
      {"16777215.5", 16777216.0},  // the nearest single
      // From 2^24 on in magnitude: the double nearest the typed number.
      {"16777216", 16777216.0},
      {"16777217", 16777217.0},
      {"-16777217", -16777217.0},
      {"20000001", 20000001.0},
      {"16777216.5", 16777216.5},
      {"2147483583", 2147483583.0},
      {"2147483647", 2147483647.0},
      {"3.4e38", 3.4e38},
  };
  for (const Case& c : cases) {
    std::optional<double> value = ParseNumberAnswer(c.answer);
    // The fatal form is needed here: reading the value of an empty optional on the next line would
    // be undefined.
    ASSERT_TRUE(value.has_value()) << '"' << c.answer << '"';
    // The comparison is exact on purpose. 0.1f widened to double differs from the double 0.1, and
    // a tolerance would hide whether the rounding to single took place.
    EXPECT_EQ(*value, c.value) << '"' << c.answer << '"';
  }
}

TEST(ParseNumberAnswerTest, RefusesEverythingElse) {
  // The list includes forms that the C library's own number reader accepts, such as 0x10, inf and
  // nan. 1e39 is refused because it exceeds the largest single, about 3.4e38, though a double
  // could hold it. The last answer starts with a no-break space in UTF-8, which is not trimmed as
  // a blank.
  for (const char* answer : {"abc", ".", "-", "+", "1,5", "1e", "1e+", "1 2", "0x10", "inf", "nan",
                             "1e39", "-1e39", "++1", "1.2.3", "E5", "5$", "1e5.5",
                             "\xC2\xA0"
                             "1"}) {
    EXPECT_FALSE(ParseNumberAnswer(answer).has_value()) << '"' << answer << '"';
  }
}

TEST(DecodeRunTest, EndOfInputAtEachAnswerEndsWithInputPastEnd) {
  struct Case {
    std::vector<std::string> answers;
    std::string tail;
  };
  // Each of the first four cases runs dry one prompt later than the one before. The fifth runs dry
  // after a refused start, where the question is repeated as the mark alone.
  const std::vector<Case> cases = {
      {{}, "Scenery Type (SCN or SC1) ? \nInput past end\n"},
      {{"SCN"}, kNamePrompt + "\nInput past end\n"},
      {{"SCN", "strip"}, kStartPrompt + "\nInput past end\n"},
      {{"SCN", "strip", "1"}, kStopPrompt + "\nInput past end\n"},
      {{"SCN", "strip", "x"}, "Redo from start\n? \nInput past end\n"},
  };
  for (const Case& c : cases) {
    MemoryRun run(c.answers);
    run.fs.AddFile("strip.scn", HexBytes("12 05"));
    EXPECT_EQ(run.Go(), 1) << c.tail;
    EXPECT_TRUE(EndsWith(run.transcript(), c.tail)) << run.transcript();
    // However far the dialogue got, the scenery file keeps its bytes.
    EXPECT_EQ(run.fs.Contents("strip.scn"), HexBytes("12 05"));
  }
}

// ---------------------------------------------------------------------------------------------
// The scenery file: found, not found, never changed.

TEST(DecodeRunTest, MissingEmptyOrFolderSceneryIsNotFoundAndNothingIsCreatedOrRemoved) {
  // The three names cover no entry at all, a file of length 0 and a folder with the right
  // extension. All of them give the same message, and the run ends there instead of asking for
  // another name.
  for (std::string name : {"nothere", "empty", "folder"}) {
    MemoryRun run({"SCN", name, "1", "9"});
    run.fs.AddFile("here.scn", "x");
    run.fs.AddFile("empty.scn", "");
    run.fs.AddFolder("folder.scn");
    EXPECT_EQ(run.Go(), 1) << name;
    EXPECT_TRUE(EndsWith(run.transcript(), kNamePrompt + name + "\n *** File name not found ***\n"))
        << name;
    // The complete list of names is compared: an output file made too early or an empty scenery
    // file removed would both change it.
    EXPECT_EQ(run.fs.names(), (std::vector<std::string>{"here.scn", "empty.scn", "folder.scn"}));
    // The start and the stop were never asked for.
    EXPECT_EQ(run.console.answers_left(), 2u);
  }
}

TEST(DecodeRunTest, NameInAnotherLetterCaseOpensTheFirstMatchInNameOrder) {
  // In byte order capitals come before small letters, so CHICAGO.scn precedes chicago.SCN although
  // it was added second. The lengths differ, 3 against 2, so that the length shown in the
  // transcript tells which file was opened.
  MemoryRun run({"SCN", "Chicago", "1", "1"});
  run.fs.AddFile("chicago.SCN", "\x04\x04");
  run.fs.AddFile("CHICAGO.scn", "\x04\x04\x04");  // first in byte order
  EXPECT_EQ(run.Go(), 0);
  EXPECT_NE(run.transcript().find("Input File Length =  3 \n"
                                  "Decoded data will be written to - CHICAGO.COD\n"),
            std::string::npos);
  // The output files take the name as typed.
  EXPECT_TRUE(run.fs.Exists("Chicago.cod"));
  EXPECT_TRUE(run.fs.Exists("Chicago.map"));
}

// The link makes base.cod another name for the scenery. Creating the listing empties whatever the
// name leads to, so the check has to come before the creation or the input would be lost.
TEST(DecodeRunTest, OutputNameLeadingToTheSceneryFileIsRefusedBeforeAnythingIsTruncated) {
  MemoryRun run({"SCN", "base", "1", "9"});
  run.fs.AddFile("base.scn", HexBytes("12 05"));
  run.fs.AddLink("base.cod", "base.scn");
  EXPECT_EQ(run.Go(), 1);
  EXPECT_TRUE(EndsWith(run.transcript(),
                       "Decoded data will be written to - BASE.COD\n"
                       "Cannot create base.cod: it leads to the scenery file\n"));
  EXPECT_EQ(run.fs.Contents("base.scn"), HexBytes("12 05"));
  // The refusal of the first output ends the run before the second is created.
  EXPECT_FALSE(run.fs.Exists("base.map"));
}

// The listing is created before the map, so when the map fails an empty base.cod is left behind.
TEST(DecodeRunTest, FolderInPlaceOfAnOutputFileEndsTheRunWithTheSystemsText) {
  MemoryRun run({"SCN", "base", "1", "9"});
  run.fs.AddFile("base.scn", HexBytes("12 05"));
  run.fs.AddFolder("base.map");
  EXPECT_EQ(run.Go(), 1);
  EXPECT_TRUE(EndsWith(run.transcript(), "Cannot create base.map: Is a directory\n"));
  EXPECT_EQ(run.fs.Contents("base.cod"), "");
}

// ---------------------------------------------------------------------------------------------
// Positions held exactly past 16,777,216, and the file length asked afresh.

TEST(DecodeRunTest, WalkAcrossTwoToTheTwentyFourEndsAtTheEndOfTheFile) {
  constexpr std::size_t kLength = 16'777'218;
  std::string bytes(kLength, '\0');
  // Positions count from 1 and string offsets from 0, so the offset 16,777,213 is position
  // 16,777,214. The zeros before it are never decoded, since the walk starts at the first 04.
  bytes.replace(kLength - 5, 5, HexBytes("04 04 04 04 04"));  // positions 16,777,214 to 218
  MemoryRun run({"SCN", "big", "16777214", "20000000"});
  run.fs.AddFile("big.scn", std::move(bytes));
  // In single precision 16,777,216 + 1 rounds back to 16,777,216, and a walk held that way would
  // stay on the same byte for ever. Reaching $1000002 and ending shows that the position is
  // counted exactly.
  ASSERT_EQ(run.Go(), 0);
  // The position is shown in single precision (16,777,217 is held as 16,777,216 there), its
  // hexadecimal text exactly.
  EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + "20000000\n"
                                                       "P =  1.677721E+07           $FFFFFE\n"
                                                       "P =  1.677722E+07           $FFFFFF\n"
                                                       "P =  1.677722E+07           $1000000\n"
                                                       "P =  1.677722E+07           $1000001\n"
                                                       "P =  1.677722E+07           $1000002\n"));
  // The position needs more than the seven columns of its field and is written whole with a %
  // before it.
  EXPECT_TRUE(EndsWith(run.fs.Contents("big.cod"),
                       Crlf("Starting @  1.677721E+07 \n\n" + kBlocks + "\n\n\n\n" + kBlocks +
                            "\n\n%16,777,214  $FFFFFE | 04 04 04 04 04 ")));
}

TEST(DecodeRunTest, TypedStopFrom16777216IsHeldExactly) {
  // The file is one byte longer than the typed stop, so it must be the stop that ends the walk.
  // Rounded to single precision the stop would be 16,777,216 and the line for $1000001 would be
  // missing.
  constexpr std::size_t kLength = 16'777'218;
  std::string bytes(kLength, '\x04');
  MemoryRun run({"SCN", "big", "16777215", "16777217"});
  run.fs.AddFile("big.scn", std::move(bytes));
  ASSERT_EQ(run.Go(), 0);
  EXPECT_TRUE(EndsWith(run.transcript(), kStopPrompt + "16777217\n"
                                                       "P =  1.677722E+07           $FFFFFF\n"
                                                       "P =  1.677722E+07           $1000000\n"
                                                       "P =  1.677722E+07           $1000001\n"));
}

// A file system whose scenery files are all 2,147,483,647 bytes long: zeros but for the byte 04
// at a few positions. Nothing is held but those positions.
class SparseFileSystem : public MemoryFileSystem {
 public:
  // The largest signed 32-bit number, so the last byte of the file stands at the last position
  // that the walk can address.
  static constexpr std::int64_t kLength = 2147483647;

  class SparseFile : public RandomAccessFile {
   public:
    // The vector is held by reference and belongs to the file system, which must therefore outlive
    // the opened file.
    explicit SparseFile(const std::vector<std::int64_t>& marked) : marked_(marked) {}
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
      // The count is limited to what is left of the file, and an offset at or past the end gives 0
      // instead of a negative number. At offset 2,147,483,640 a larger request yields 7 bytes.
      std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(
          static_cast<std::int64_t>(size), std::max<std::int64_t>(0, kLength - offset)));
      std::fill(buffer, buffer + n, '\0');
      for (std::int64_t position : marked_) {
        // Marked positions count from 1, offsets from 0. With a read from offset 16,777,000,
        // position 16,777,217 falls on buffer[216]; a position outside this read is passed over.
        std::int64_t at = position - 1 - offset;
        if (at >= 0 && at < static_cast<std::int64_t>(n)) buffer[at] = '\x04';
      }
      return n;
    }
    std::int64_t Size() override { return kLength; }

   private:
    const std::vector<std::int64_t>& marked_;
  };

  SceneryOpening OpenScenery(const std::string& name) override {
    // The base class still looks up the name and reports a missing file in its own way; just a
    // file that was found is exchanged. The stored file must not be empty, since an empty one
    // counts as not found.
    SceneryOpening opening = MemoryFileSystem::OpenScenery(name);
    if (opening.file) opening.file = std::make_unique<SparseFile>(marked);
    return opening;
  }

  std::vector<std::int64_t> marked;
};

TEST(DecodeRunTest, TypedPositionsFrom16777216AreHeldExactlyUpTo2147483647) {
  // Each start is typed as the stop too: one record, the byte 04 marked at exactly that
  // position (single precision would have moved the start to a byte of 0, a range record).
  struct Case {
    std::string answer;
    std::string progress;
    std::string record;
  };
  // The hexadecimal text starts at the next 14-column zone. "P =  2E+07 " ends within the first
  // zone, so it stands at column 14, while the longer "P =  1.677722E+07 " reaches into the second
  // and moves it to column 28.
  const Case cases[] = {
      {"16777217", "P =  1.677722E+07           $1000001\n", "%16,777,217  $1000001 | 04 "},
      {"20000001", "P =  2E+07    $1312D01\n", "%20,000,001  $1312D01 | 04 "},
      {"2147483583", "P =  2.147484E+09           $7FFFFFBF\n",
       "%2.147483583D+09  $7FFFFFBF | 04 "},
      {"2147483647", "P =  2.147484E+09           $7FFFFFFF\n",
       "%2.147483647D+09  $7FFFFFFF | 04 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SparseFileSystem fs;
    fs.AddFile("big.scn", "x");
    // Rounding to single precision would miss each of these: 16777217 becomes 16777216, 20000001
    // becomes 20000000, and 2147483583 becomes 2147483520, since singles there are 128 apart.
    // 2147483647 would become 2^31 and overflow.
    fs.marked = {16777217, 20000001, 2147483583, 2147483647};
    MemoryConsole console({"SCN", "big", c.answer, c.answer});
    FixedClock clock(kClock);
    ASSERT_EQ(RunDialogue(console, fs, clock), 0);
    EXPECT_TRUE(EndsWith(console.transcript(), kStopPrompt + c.answer + "\n" + c.progress));
    EXPECT_TRUE(EndsWith(fs.Contents("big.cod"), Crlf(kBlocks + "\n\n" + c.record)));
  }
  // 2^31 is the first position beyond a 32-bit whole number.
  SparseFileSystem fs;
  fs.AddFile("big.scn", "x");
  MemoryConsole console({"SCN", "big", "2147483648", "2147483648"});
  FixedClock clock(kClock);
  EXPECT_EQ(RunDialogue(console, fs, clock), 1);
  EXPECT_TRUE(EndsWith(console.transcript(), kStopPrompt + "2147483648\nOverflow\n"));
}

// A file system whose one scenery file grows after its length was first asked.
class GrowingFileSystem : public MemoryFileSystem {
 public:
  class GrowingFile : public RandomAccessFile {
   public:
    // The counter lives in the file system, so the test can still read it after the run has closed
    // the file.
    explicit GrowingFile(int& size_calls) : size_calls_(size_calls) {}
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
      // Reads see all six bytes from the start; the growth shows in the stated size alone, so
      // going past 3 depends on asking for it again.
      MemoryFile grown(HexBytes("04 04 04 04 04 04"));
      return grown.ReadAt(offset, buffer, size);
    }
    // The first call answers 3 and every later one 6.
    std::int64_t Size() override { return ++size_calls_ == 1 ? 3 : 6; }

   private:
    int& size_calls_;
  };

  // The name is ignored and the base class is not asked, so the empty grow.scn added by the test
  // opens all the same. That entry is needed for the directory listing, which would otherwise end
  // the run with "File not found".
  SceneryOpening OpenScenery(const std::string&) override {
    SceneryOpening opening;
    opening.file = std::make_unique<GrowingFile>(size_calls);
    return opening;
  }

  int size_calls = 0;
};

// A walk that trusted the first length would end after position 3. One that asked at every record
// would count more than three calls.
TEST(DecodeRunTest, FileLengthIsAskedAgainOnlyWhenThePositionPassesIt) {
  GrowingFileSystem fs;
  MemoryConsole console({"SCN", "grow", "1", "100"});
  fs.AddFile("grow.scn", "");
  FixedClock clock(kClock);
  ASSERT_EQ(RunDialogue(console, fs, clock), 0);
  EXPECT_TRUE(EndsWith(console.transcript(),
                       "P =  3        $3\nP =  4        $4\n"
                       "P =  5        $5\nP =  6        $6\n"));
  // Once when opened, once when the walk passed 3, once when it passed 6.
  EXPECT_EQ(fs.size_calls, 3);
}

TEST(DecodeRunTest, FileCutShortDuringTheDecodeIsWalkedToItsNewEndAndNamed) {
  // Three blocks of bare bytes, with a record 0F at 99,999 that the cut to 100,001 bytes leaves
  // with two of its six bytes. The cut comes at the tenth turn, while the first block is read.
  std::string bytes(3 * SceneryReader::kBlockSize, '\x04');
  // Offset 99,998 is position 99,999.
  bytes[99'998] = '\x0F';
  MemoryRun run({"SCN", "cut", "1", "1E9"});
  run.fs.AddFile("cut.scn", std::move(bytes));
  struct CutAtTurnTen : RecordObserver {
    // The observer keeps a reference to the run's file system, so it can change the file from
    // inside the walk while the decoder has it open.
    explicit CutAtTurnTen(MemoryFileSystem& fs) : fs(fs) {}
    void RecordEnds(const DecodeContext&, double, RecordOutcome) override {
      // Equality makes the cut happen once, however many records follow.
      if (++turns == 10) fs.CutShort("cut.scn", 100'001);
    }
    MemoryFileSystem& fs;
    int turns = 0;
  } cut_at_turn_ten(run.fs);
  // RunDialogue is called directly because the observer is its fourth argument. A file that became
  // shorter gives status 1, although the listing is completed to the new end.
  EXPECT_EQ(RunDialogue(run.console, run.fs, run.clock, &cut_at_turn_ten), 1);
  EXPECT_TRUE(EndsWith(run.transcript(),
                       "P =  99998    $1869E\nP =  99999    $1869F\n"
                       "The file shrank to 100001 bytes during the decode\n"));
  // The bytes past the new end are listed as 00.
  EXPECT_TRUE(EndsWith(run.fs.Contents("cut.cod"), Crlf("04 \n" + PadTo("0F 04 04 00 00 00 ", 62) +
                                                        "|  ?0F?\n" + "100,005  $186A5  | ")));
}

// A file system whose scenery file states a length of 4096 bytes and holds 23, as system files
// do.
class StatedLengthFileSystem : public MemoryFileSystem {
 public:
  class StatedLengthFile : public RandomAccessFile {
   public:
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
      // Each read is served from a fresh 23-byte file, so a request reaching past byte 23 returns
      // fewer bytes than asked for, or none.
      return MemoryFile(std::string(23, '\x04')).ReadAt(offset, buffer, size);
    }
    // Asking again gives the same 4096, so the true end can be learned from the short read alone.
    std::int64_t Size() override { return 4096; }
  };

  SceneryOpening OpenScenery(const std::string& name) override {
    SceneryOpening opening = MemoryFileSystem::OpenScenery(name);
    if (opening.file) opening.file = std::make_unique<StatedLengthFile>();
    return opening;
  }
};

TEST(DecodeRunTest, FileHoldingLessThanItsStatedLengthIsWalkedOnlyToWhatItHolds) {
  StatedLengthFileSystem fs;
  fs.AddFile("stat.scn", "x");
  MemoryConsole console({"SCN", "stat", "1", "5000"});
  FixedClock clock(kClock);
  EXPECT_EQ(RunDialogue(console, fs, clock), 1);
  EXPECT_NE(console.transcript().find("Input File Length =  4096 \n"), std::string::npos);
  // The blank after 24 ends the number, so the search is for that exact position: the first one
  // the file does not hold.
  EXPECT_EQ(console.transcript().find("P =  24 "), std::string::npos);
  EXPECT_TRUE(EndsWith(console.transcript(),
                       "P =  23       $17\nThe file shrank to 23 bytes during the decode\n"));
}

// ---------------------------------------------------------------------------------------------
// The console.

TEST(DecodeRunTest, ProgressLinesReachTheConsoleInOneWriteAtTheEnd) {
  // Counts the writes that reach the console.
  class CountingConsole : public MemoryConsole {
   public:
    using MemoryConsole::MemoryConsole;
    void Write(const char* data, std::size_t size) override {
      ++writes;
      last_write.assign(data, size);
      // The bytes are handed on, so the console otherwise behaves like the one in the other tests.
      MemoryConsole::Write(data, size);
    }
    int writes = 0;
    std::string last_write;
  };
  CountingConsole console({"SCN", "strip", "1", "300"});
  MemoryFileSystem fs;
  fs.AddFile("strip.scn", std::string(300, '\x04'));
  FixedClock clock(kClock);
  ASSERT_EQ(RunDialogue(console, fs, clock), 0);
  // One flush before each of the four prompts, and one at the end for all 300 progress lines.
  EXPECT_EQ(console.writes, 5);
  // Searching backwards from position 0 can match at the very beginning alone, so this asks
  // whether the text starts with the first progress line. Together with the check of its end, it
  // shows that one write carried them all.
  EXPECT_EQ(console.last_write.rfind("P =  1        $1\n", 0), 0u);
  EXPECT_TRUE(EndsWith(console.last_write, "P =  300      $12C\n"));
}

TEST(DecodeRunTest, FailedConsoleShowsTheMessageOnStandardError) {
  // The first flush, before the type prompt, already throws. No scenery file is therefore needed,
  // and the scripted answer is not reached.
  class BrokenConsole : public MemoryConsole {
   public:
    using MemoryConsole::MemoryConsole;
    void Write(const char*, std::size_t) override {
      throw RunFailure("Cannot write standard output: Broken pipe");
    }
  };
  BrokenConsole console({"SCN"});
  MemoryFileSystem fs;
  FixedClock clock(kClock);
  // The failure is caught inside RunDialogue and turned into status 1. Its message goes to the
  // error stream because the ordinary output is the very thing that failed.
  EXPECT_EQ(RunDialogue(console, fs, clock), 1);
  EXPECT_EQ(console.errors(), "Cannot write standard output: Broken pipe\n");
}

// A file system whose scenery file ends the decode with an exception at its first read.
template <typename Exception>
class ThrowingFileSystem : public MemoryFileSystem {
 public:
  class ThrowingFile : public RandomAccessFile {
   public:
    // The exception is made without arguments, so a type used with this template needs a default
    // constructor.
    std::size_t ReadAt(std::int64_t, char*, std::size_t) override { throw Exception(); }
    // A length above zero lets the run get past the prompts and write the listing's headers before
    // the first read throws.
    std::int64_t Size() override { return 3; }
  };
  SceneryOpening OpenScenery(const std::string& name) override {
    SceneryOpening opening = MemoryFileSystem::OpenScenery(name);
    if (opening.file) opening.file = std::make_unique<ThrowingFile>();
    return opening;
  }
};

// It derives from std::logic_error and not from RunFailure, so it stands for the exceptions that a
// decode run does not turn into a message of its own.
struct NotARunFailure : std::logic_error {
  NotARunFailure() : std::logic_error("a rule of the code broken") {}
};

// std::bad_alloc is not a RunFailure either, yet the run treats it as one: it gives a message and
// status 1 and lets nothing escape.
TEST(DecodeRunTest, RunningOutOfMemoryIsARunFailure) {
  ThrowingFileSystem<std::bad_alloc> fs;
  fs.AddFile("strip.scn", HexBytes("12 05 04"));
  MemoryConsole console({"SCN", "strip", "1", "9"});
  FixedClock clock(kClock);
  EXPECT_EQ(RunDialogue(console, fs, clock), 1);
  EXPECT_TRUE(EndsWith(console.transcript(), "\nOut of memory\n"));
  // What was written before stays: the headers of the listing.
  EXPECT_NE(fs.Contents("strip.cod").find("Decode for strip"), std::string::npos);
}

// The exception must reach the caller unchanged, but the outputs are written out on its way, so
// the headers are in the file even though RunDialogue never returned a status.
TEST(DecodeRunTest, AnyOtherExceptionIsAnInternalErrorLetThroughAfterKeepingTheOutputs) {
  ThrowingFileSystem<NotARunFailure> fs;
  fs.AddFile("strip.scn", HexBytes("12 05 04"));
  MemoryConsole console({"SCN", "strip", "1", "9"});
  FixedClock clock(kClock);
  EXPECT_THROW(RunDialogue(console, fs, clock), NotARunFailure);
  EXPECT_NE(fs.Contents("strip.cod").find("Decode for strip"), std::string::npos);
}

TEST(DecodeRunTest, MainReportsAnInternalErrorOnStandardErrorWithStatus3) {
  ::testing::internal::CaptureStderr();
  // The return type is spelled out because a lambda that merely throws would be taken to return
  // void, and a status is expected here.
  int status = ReportingInternalErrors([]() -> int { throw NotARunFailure(); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "terravex: internal error: a rule of the code broken\n");
  EXPECT_EQ(status, 3);
  // Without an exception the callable's own status comes back unchanged.
  EXPECT_EQ(ReportingInternalErrors([] { return 1; }), 1);
}

TEST(DecodeRunTest, MainReportsARunFailureOutsideAnyDecodeWithStatus1) {
  ::testing::internal::CaptureStderr();
  // A RunFailure that arrives here gets the program's name before its text but not the words
  // "internal error", and status 1 instead of 3, so a caller can tell the two kinds apart.
  int status = ReportingInternalErrors(
      []() -> int { throw RunFailure("Cannot write standard output: No space left on device"); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "terravex: Cannot write standard output: No space left on device\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace terravex
