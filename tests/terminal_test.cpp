// The built tool at a pseudo-terminal: the command line's progress bar appears on a terminal's
// standard error and is cleared, and the dialogue's answers are edited like a shell's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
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
  const std::string name =
      "st\xc2\x9b"
      "2Jrip";  // U+009B, the CSI control, in UTF-8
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

// The bytes a terminal was shown that it would act on: a C0 control but tab and line end (CR
// and LF, as the terminal turns each LF into CR LF), DEL, and C1; at a UTF-8 terminal C1 is
// C2 80 to C2 9F and any byte of no character counts too. The tool's own clearing of a status
// line (CR, ESC [ K) is allowed.
std::vector<std::string> ControlsShown(std::string shown, bool utf8) {
  for (std::size_t at; (at = shown.find("\x1b[K")) != std::string::npos;) shown.erase(at, 3);
  std::vector<std::string> found;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    auto byte = static_cast<unsigned char>(shown[at]);
    std::string context = shown.substr(at < 8 ? 0 : at - 8, 16);
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
      found.push_back(context);
    } else if (byte >= 0x80 && !utf8) {
      if (byte <= 0x9F) found.push_back(context);
    } else if (byte >= 0x80) {
      // A well-formed character of two to four bytes, not U+0080 to U+009F.
      std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
      bool whole = length > 0 && at + length <= shown.size();
      for (std::size_t k = 1; whole && k < length; ++k) {
        whole = (static_cast<unsigned char>(shown[at + k]) & 0xC0) == 0x80;
      }
      if (!whole || (byte == 0xC2 && static_cast<unsigned char>(shown[at + 1]) <= 0x9F)) {
        found.push_back(context);
      } else {
        at += length - 1;
      }
    }
  }
  return found;
}

// Every mode that writes to a terminal, each with every kind of hostile name, under a UTF-8 and
// a single-byte locale: no control reaches the terminal, and the name is still there, shown.
TEST_F(TerminalTest, NoModeLetsAControlFromANameReachTheTerminal) {
  struct Name {
    const char* what;
    std::string bytes;
    std::string utf8_shown;
    std::string eight_bit_shown;
  };
  const Name names[] = {
      {"window title (OSC)", "\x1b]0;PWN\x07", "?]0;PWN?", "?]0;PWN?"},
      {"clear screen (CSI)", "\x1b[2J", "?[2J", "?[2J"},
      {"CSI as U+009B",
       "\xc2\x9b"
       "2J",
       "?2J", "\xc2?2J"},
      {"CSI as a lone byte",
       "\x9b"
       "2J",
       "?2J", "?2J"},
      {"tab", "\t", "\t", "\t"},
      {"line end", "\n", "\r\n", "\r\n"},
  };
  struct Mode {
    const char* what;
    std::vector<std::string> arguments;  // NAME stands for the hostile name
    bool name_shown;                     // as it stands: not escaped as JSON
  };
  const Mode modes[] = {
      {"listing", {"-c", "NAME.scn"}, true},
      {"listing of some types", {"--only=04", "-c", "NAME.scn"}, true},
      {"listing with its summary", {"--summary", "-c", "NAME.scn"}, true},
      {"JSON Lines", {"--format=jsonl", "-c", "NAME.scn"}, false},
      {"standard input named", {"--name=NAME.scn", "-"}, true},
      {"a FILE not found", {"xNAME.scn"}, true},
      {"usage error of --only", {"--only=NAME"}, true},
      {"usage error of -s", {"-s", "NAME"}, true},
      {"unknown option", {"--NAME"}, true},
      {"--rebuild of a missing file", {"--rebuild", "NAME.jsonl", "out.bin"}, true},
      {"--patch of a missing listing", {"--patch", "NAME.scn", "NAME.cod", "out.scn"}, true},
      {"SOURCE_DATE_EPOCH", {"SOURCE_DATE_EPOCH=NAME", TERRAVEX_BINARY, "-c", "NAME.scn"}, true},
  };
  const std::string records = std::string(3, '\x04');
  for (const Name& name : names) {
    const std::string hostile = "n" + name.bytes + "m";
    AddScenery(hostile + ".scn", records);
    terravex::testkit::WriteWholeFile(root_ / "input.scn", records);
    for (const Mode& mode : modes) {
      std::vector<std::string> arguments;
      for (std::string argument : mode.arguments) {
        if (std::size_t at = argument.find("NAME"); at != std::string::npos) {
          argument.replace(at, 4, hostile);
        }
        arguments.push_back(argument);
      }
      bool through_env = mode.arguments.front().starts_with("SOURCE_DATE_EPOCH");
      for (bool utf8 : {true, false}) {
        SCOPED_TRACE(std::string(name.what) + ", " + mode.what + (utf8 ? ", UTF-8" : ", C"));
        TerminalSession session(through_env ? "/usr/bin/env" : TERRAVEX_BINARY, work_, arguments,
                                {false, true, true}, {root_ / "input.scn", utf8 ? "C.UTF-8" : "C"});
        EXPECT_GE(session.Finish(), 0) << session.shown();
        const std::string& shown = session.shown();
        EXPECT_EQ(ControlsShown(shown, utf8), std::vector<std::string>()) << shown;
        if (mode.name_shown) {
          std::string expected = "n" + (utf8 ? name.utf8_shown : name.eight_bit_shown) + "m";
          EXPECT_NE(shown.find(expected), std::string::npos) << shown;
        }
      }
    }
  }
}

// The same listing off the terminal keeps every byte of the name, in a file as through a pipe.
TEST_F(TerminalTest, AListingOffATerminalKeepsTheNamesBytes) {
  const std::string hostile = "n\x1b]0;PWN\x07\xc2\x9b\x9b\tm";
  AddScenery(hostile + ".scn", std::string(3, '\x04'));
  terravex::testkit::ProgramRun run;
  run.program = TERRAVEX_BINARY;
  run.arguments = {"-c", hostile + ".scn"};
  run.folder = work_;
  run.input = "/dev/null";
  run.output = root_ / "listing";
  run.errors = root_ / "errors";
  ASSERT_EQ(terravex::testkit::RunProgram(run), 0) << ReadWholeFile(root_ / "errors");
  std::string listing = ReadWholeFile(root_ / "listing");
  EXPECT_NE(listing.find("Decode for " + hostile + " "), std::string::npos);
  EXPECT_EQ(ReadWholeFile(root_ / "errors"),
            hostile + ".scn to standard output: " + std::to_string(listing.size()) +
                " bytes, 3 records\n");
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
  EXPECT_TRUE(terravex::testkit::EndsWith(shown,
                                          "| 04 04 \r\nb.scn to standard output: 327 "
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
