// Runs the built tool in a temporary folder with its answers piped in, as a user's script
// would, and keeps what it printed, its exit status and the files it left. Every scenery file
// a test puts in place is checked at the end of the test: its bytes and modification time must
// be as they were.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

namespace terravex::testing {

struct ScriptedOutcome {
  int status = -1;
  std::string console;
  std::string errors;
};

// True when text ends with tail; otherwise shows both ends.
::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail);

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

class ScriptedRunTest : public ::testing::Test {
 protected:
  // binary: the tool under test (TERRAVEX_BINARY in a test program).
  explicit ScriptedRunTest(const char* binary) : binary_(binary) {}

  void SetUp() override;
  void TearDown() override;

  // Puts a scenery file in the work folder with a modification time in the past, so that a
  // write by the run would show.
  void AddScenery(const std::string& name, const std::string& bytes);
  // A sparse scenery file of `length` bytes whose last bytes are `tail` (zeros before it).
  void AddSparseScenery(const std::string& name, off_t length, const std::string& tail);

  // Runs the tool in the work folder with these answers on standard input. `setup` is shell
  // text run first in the same shell, such as a limit ("ulimit -f 8; ").
  ScriptedOutcome Run(const std::string& answers, const std::string& setup = "");

  // Runs the tool in the work folder with a pseudo-terminal as its standard input, output and
  // error, the answers typed there. `console` is everything the terminal showed (the typed
  // answers included, line ends as the terminal sends them: CR LF).
  ScriptedOutcome RunAtTerminal(const std::string& answers);

  // The names in the work folder, sorted.
  std::vector<std::string> FolderNames() const;

  std::filesystem::path root_;
  std::filesystem::path work_;

 private:
  struct Stamp {
    std::filesystem::path path;
    std::string bytes;
    timespec mtime{};
  };
  static Stamp StampOf(const std::filesystem::path& path);
  const char* binary_;
  void KeepStamp(const std::filesystem::path& path);

  std::vector<Stamp> stamps_;
};

}  // namespace terravex::testing
