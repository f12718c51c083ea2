// The built tool at a pseudo-terminal: the command line's progress bar appears on a terminal's
// standard error and is cleared, and the dialogue's answers are edited like a shell's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_run.h"
#include "support/terminal_session.h"
#include "text/ascii.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::ReadWholeFile;
using terravex::testkit::TerminalSession;
using terravex::testkit::TerminalStreams;

// The editing keys work only in a build with the line-editing library.
constexpr bool kLineEditingBuilt = TERRAVEX_LINE_EDITING_BUILT;
constexpr const char* kNoLineEditing =
    "line editing is needed for this test (Debian package libedit-dev; this build has none)";

const std::string kStartPrompt = "Start Decoding at (1-\?\?\?) ? ";
const std::string kStopPrompt = "Stop Decoding at (\?\?\?\?\?)  ? ";
const std::string kLeft = "\x1b[D";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kDelete = "\x1b[3~";
const std::string kUp = "\x1b[A";
const std::string kCtrlA = "\x01";
const std::string kCtrlD = "\x04";
const std::string kCtrlE = "\x05";
const std::string kCtrlK = "\x0b";
const std::string kCtrlU = "\x15";

class TerminalTest : public terravex::testkit::ScriptedRunTest {
 protected:
  TerminalTest() : ScriptedRunTest(TERRAVEX_BINARY) {}

  TerminalSession Start(const std::vector<std::string>& arguments, TerminalStreams streams,
                        const terravex::testkit::TerminalSurroundings& surroundings = {}) {
    return TerminalSession(TERRAVEX_BINARY, work_, arguments, streams, surroundings);
  }

  // The dialogue up to the start prompt for strip.scn.
  void AnswerUpToTheStart(TerminalSession& session) {
    ASSERT_TRUE(session.WaitForPrompt("(SCN or SC1) ? ")) << session.shown();
    session.Type("SCN\r");
    ASSERT_TRUE(session.WaitForPrompt("(without extension) - ")) << session.shown();
    session.Type("strip\r");
    ASSERT_TRUE(session.WaitForPrompt(kStartPrompt)) << session.shown();
  }

  // The listing's start, as its header shows it.
  std::string ListedStart() {
    std::string listing = ReadWholeFile(work_ / "strip.cod");
    std::size_t at = listing.find("Starting @ ");
    if (at == std::string::npos) return "(no start in the listing)";
    at += std::string_view("Starting @  ").size();
    return listing.substr(at, listing.find(" \r\n", at) - at);
  }
};

// ---------------------------------------------------------------------------------------------
// Control characters at a terminal.

// Answers piped in are repeated on the terminal, and the typed name is shown in the directory
// listing and the listing's name: in each, a control character is shown as '?', C1 found as the
// locale's character set reads the bytes.
TEST_F(TerminalTest, PipedAnswersAndNamesReachTheTerminalWithoutControls) {
  const std::string name = "st\xc2\x9b" "2Jrip";  // U+009B, the CSI control, in UTF-8
  AddScenery(name + ".scn", std::string(30, '\x04'));
  terravex::testkit::WriteWholeFile(root_ / "answers", "SC\x1b]0;PWN\x07N\n" + name + "\n1\n1\n");
  struct Case {
    const char* locale;
    std::string shown_name;
  };
  const Case cases[] = {
      {"C.UTF-8", "st?2Jrip"},
      {"C", "st\xc2?2Jrip"},  // a set of single bytes, where 9B is the control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TerminalSession session = Start({}, {false, true, true}, {root_ / "answers", c.locale});
    ASSERT_EQ(session.Finish(), 0) << session.shown();
    const std::string& shown = session.shown();
    EXPECT_NE(shown.find("(SCN or SC1) ? SC?]0;PWN?N\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\n" + c.shown_name + ".scn      \r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" - " + c.shown_name + "\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" - " + terravex::AsciiUpper(c.shown_name) + ".COD\r\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("\x1b]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos) << shown;
  }
}

// ---------------------------------------------------------------------------------------------
// The progress bar.

TEST_F(TerminalTest, ProgressBarAppearsOnATerminalAndIsClearedBeforeTheSummary) {
  // Large enough for the decode to take several tenths of a second; its zeros are records of
  // six bytes. The listing goes to standard output, off the terminal (to /dev/null).
  AddSparseScenery("big.scn", 30'000'000, std::string(6, '\0'));
  TerminalSession session = Start({"-c", "big.scn"}, {false, false, true});
  ASSERT_EQ(session.Finish(), 0) << session.shown();
  const std::string& shown = session.shown();
  EXPECT_EQ(shown.rfind("\rbig.scn [....................]   0%\x1b[K", 0), 0u) << shown;
  // Redrawn as the decode goes on, with the rate.
  EXPECT_NE(shown.find("B/s\x1b[K\r"), std::string::npos) << shown;
  // Cleared before the summary; the terminal turns the line end into CR LF.
  EXPECT_NE(shown.find("\r\x1b[Kbig.scn to standard output: "), std::string::npos) << shown;
  EXPECT_TRUE(terravex::testkit::EndsWith(shown, " bytes, 5000000 records\r\n"));
}

TEST_F(TerminalTest, ListingsAndSummariesOnOneTerminalEachStartALine) {
  // Each listing ends within its last line; "| 04" closes both records' lines.
  AddScenery("a.scn", std::string(3, '\x04'));
  AddScenery("b.scn", std::string(2, '\x04'));
  TerminalSession session = Start({"-c", "a.scn", "b.scn"}, {false, true, true});
  ASSERT_EQ(session.Finish(), 0) << session.shown();
  const std::string& shown = session.shown();
  // The terminal shows each LF as CR LF, so the listing's own CR LF arrives as CR CR LF. The
  // summary starts a line after its listing's open one; the line end between the listings
  // then stands alone, and the next header starts a line.
  EXPECT_NE(shown.find("| 04 04 04 \r\na.scn to standard output: "), std::string::npos) << shown;
  const std::string between = " 3 records\r\n\r\r\n";
  std::size_t after = shown.find(between);
  ASSERT_NE(after, std::string::npos) << shown;
  std::string header = shown.substr(after + between.size(), shown.find("Decode for b") - after);
  EXPECT_EQ(header.find('\n'), std::string::npos) << header;
  EXPECT_TRUE(terravex::testkit::EndsWith(shown, "| 04 04 \r\nb.scn to standard output: 327 "
                                                 "bytes, 2 records\r\n"));
}

TEST_F(TerminalTest, ABatchDecodedAtOnceHasOneBarForAllItsFiles) {
  // Two files of zeros, five million records of six bytes each; the listings go to a folder
  // (a listing may not go to standard output with --jobs).
  AddSparseScenery("one.scn", 30'000'000, std::string(6, '\0'));
  AddSparseScenery("two.scn", 30'000'000, std::string(6, '\0'));
  fs::create_directory(work_ / "out");
  TerminalSession session = Start({"-j2", "-o", "out", "one.scn", "two.scn"}, {false, false, true});
  ASSERT_EQ(session.Finish(), 0) << session.shown();
  const std::string& shown = session.shown();
  EXPECT_NE(shown.find("\r0/2 files ["), std::string::npos) << shown;
  EXPECT_NE(shown.find("B/s\x1b[K"), std::string::npos) << shown;
  // Cleared before the summary lines, which come in the order of the files.
  std::size_t one = shown.find("\r\x1b[Kout/one.cod: ");
  std::size_t two = shown.find("out/two.cod: ");
  EXPECT_NE(one, std::string::npos) << shown;
  EXPECT_NE(two, std::string::npos) << shown;
  EXPECT_LT(one, two);
  EXPECT_TRUE(terravex::testkit::EndsWith(shown, " bytes, 5000000 records\r\n"));
}

TEST_F(TerminalTest, StandardInputOnATerminalIsNoSceneryFile) {
  TerminalSession session = Start({"-c", "-"}, {true, false, false});
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(ReadWholeFile(root_ / "err"),
            "terravex: stdin: Cannot read standard input: it is a terminal; pipe the scenery file "
            "in, as in: cat lake.scn | terravex -\n");
}

TEST_F(TerminalTest, BytesAreNotWrittenBackToATerminal) {
  terravex::testkit::WriteWholeFile(work_ / "r.jsonl",
                                    "{\"kind\": \"file\", \"length\": 1}\n"
                                    "{\"kind\": \"record\", \"pos\": 1, \"bytes\": \"1B\"}\n");
  TerminalSession session = Start({"--rebuild", "r.jsonl", "-"}, {false, true, false});
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_EQ(session.shown(), "");
  EXPECT_EQ(ReadWholeFile(root_ / "err"),
            "terravex: the bytes are not written to a terminal; redirect standard output\n");
}

TEST_F(TerminalTest, NothingOfTheBarReachesStandardErrorOffATerminal) {
  AddScenery("strip.scn", std::string(3000, '\x04'));
  // Standard input and output on the terminal, standard error to a file.
  TerminalSession session = Start({"strip.scn"}, {true, true, false});
  ASSERT_EQ(session.Finish(), 0);
  std::string errors = ReadWholeFile(root_ / "err");
  EXPECT_EQ(errors, "strip.cod: " + std::to_string(fs::file_size(work_ / "strip.cod")) +
                        " bytes, 3000 records\n");
  EXPECT_EQ(session.shown(), "");
}

// ---------------------------------------------------------------------------------------------
// Line editing at the dialogue.

TEST_F(TerminalTest, KeysEditTheAnswerLikeAShell) {
  if (!kLineEditingBuilt) GTEST_FAIL() << kNoLineEditing;
  AddScenery("strip.scn", std::string(300, '\x04'));
  struct Case {
    std::string keys;
    std::string start;
  };
  const Case cases[] = {
      {"2" + kLeft + "1", "12"},
      {"34" + kCtrlA + "1", "134"},
      {"99" + kHome + "1" + kEnd + "0", "1990"},
      {"5" + kCtrlA + kCtrlE + "0", "50"},
      {"123" + kCtrlA + kCtrlK + "7", "7"},
      {"123" + kLeft + kCtrlU + "8", "83"},
      {"456" + kHome + kDelete, "56"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TerminalSession session = Start({}, {});
    AnswerUpToTheStart(session);
    session.Type(c.keys + "\r");
    ASSERT_TRUE(session.WaitForPrompt(kStopPrompt)) << session.shown();
    session.Type("\r");
    ASSERT_EQ(session.Finish(), 0) << session.shown();
    EXPECT_EQ(ListedStart(), c.start);
  }
}

TEST_F(TerminalTest, UpRecallsTheAnswerGivenBefore) {
  if (!kLineEditingBuilt) GTEST_FAIL() << kNoLineEditing;
  AddScenery("strip.scn", std::string(300, '\x04'));
  TerminalSession session = Start({}, {});
  AnswerUpToTheStart(session);
  session.Type("12\r");
  ASSERT_TRUE(session.WaitForPrompt(kStopPrompt)) << session.shown();
  // 12 recalled, and a 0 added: the walk goes from 12 to 120.
  session.Type(kUp + "0\r");
  ASSERT_EQ(session.Finish(), 0) << session.shown();
  EXPECT_EQ(ListedStart(), "12");
  EXPECT_NE(session.shown().find("P =  120      $78\r\n"), std::string::npos);
  EXPECT_EQ(session.shown().find("P =  121"), std::string::npos);
}

TEST_F(TerminalTest, CtrlDOnAnEmptyLineIsTheEndOfInput) {
  if (!kLineEditingBuilt) GTEST_FAIL() << kNoLineEditing;
  AddScenery("strip.scn", std::string(300, '\x04'));
  TerminalSession session = Start({}, {});
  ASSERT_TRUE(session.WaitForPrompt("(SCN or SC1) ? ")) << session.shown();
  session.Type(kCtrlD);
  EXPECT_EQ(session.Finish(), 1);
  EXPECT_TRUE(terravex::testkit::EndsWith(session.shown(), "\r\nInput past end\r\n"));
}

}  // namespace
