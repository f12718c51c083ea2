// Runs the built tool in a temporary folder with its answers piped in, as a user's script
// would, and keeps what it printed, its exit status and the files it left. Every scenery file
// a test puts in place is checked at the end of the test: its bytes and modification time must
// be as they were.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace terravex::testkit {

struct ScriptedOutcome {
  int status = -1;
  std::string console;
  std::string errors;
};

// True when text ends with tail; otherwise shows both ends.
::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail);

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

// A path from the UTF-8 of a name, and back: the tool's names are UTF-8 on every system.
std::filesystem::path Utf8Path(std::string_view name);
std::string Utf8Name(const std::filesystem::path& path);

class ScriptedRunTest : public ::testing::Test {
 protected:
  // binary: the tool under test (TERRAVEX_BINARY in a test program).
  explicit ScriptedRunTest(const char* binary) : binary_(binary) {}

  void SetUp() override;
  void TearDown() override;

  // Puts a scenery file (its name in UTF-8) in the work folder with a modification time in the
  // past, so that a write by the run would show.
  void AddScenery(const std::string& name, const std::string& bytes);
  // A sparse scenery file of `length` bytes whose last bytes are `tail` (zeros before it).
  void AddSparseScenery(const std::string& name, std::uintmax_t length, const std::string& tail);

  // Runs the tool in the work folder with these answers on standard input. `setup` is shell
  // text run first in the same shell, such as a limit ("ulimit -f 8; "); POSIX systems only.
  ScriptedOutcome Run(const std::string& answers, const std::string& setup = "");
  // The same, but the reader of the tool's output goes away after its first byte; the
  // outcome's console is empty.
  ScriptedOutcome RunWithOutputClosedAfterFirstByte(const std::string& answers);

  // Runs the tool in the work folder with these arguments and standard input empty. With
  // `output_appended_to` (a name in the work folder), standard output is appended to that file
  // and the outcome's console is empty.
  ScriptedOutcome RunArguments(const std::vector<std::string>& arguments,
                               const std::string& output_appended_to = "");
  // Answers on standard input (empty with arguments), and standard output written to the work
  // folder's file `output_to`, emptied first as a shell's ">" does; the console is that file.
  ScriptedOutcome RunWithOutputTo(const std::string& answers,
                                  const std::vector<std::string>& arguments,
                                  const std::string& output_to);
  // Runs the tool in the work folder with these arguments and `input` on standard input (a file
  // that holds it). `setup` as for Run.
  ScriptedOutcome RunArgumentsWithInput(const std::vector<std::string>& arguments,
                                        const std::string& input, const std::string& setup = "");
  // With arguments, and the reader of the tool's output gone after its first byte.
  ScriptedOutcome RunArgumentsWithOutputClosedAfterFirstByte(
      const std::vector<std::string>& arguments);

  // Runs the tool in the work folder with a pseudo-terminal as its standard input, output and
  // error, the answers typed there. `console` is everything the terminal showed (the typed
  // answers included, line ends as the terminal sends them: CR LF). POSIX systems only.
  ScriptedOutcome RunAtTerminal(const std::string& answers);

  // The names in the work folder (in UTF-8), sorted.
  std::vector<std::string> FolderNames() const;

  std::filesystem::path root_;
  std::filesystem::path work_;

 private:
  struct Stamp {
    std::filesystem::path path;
    std::string bytes;
    std::filesystem::file_time_type mtime;
  };
  static Stamp StampOf(const std::filesystem::path& path);
  // `run` holds the settings beyond the program, its folder and its files.
  ScriptedOutcome RunWith(const std::string& answers, ProgramRun run);
  const char* binary_;
  void KeepStamp(const std::filesystem::path& path);

  std::vector<Stamp> stamps_;
};

}  // namespace terravex::testkit
