// The bash completion file: bash completes the options, the scenery types, folders after
// --output and scenery files elsewhere, as the completion library would call it at a prompt.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/needed_program.h"
#include "support/option_words.h"

namespace {

namespace fs = std::filesystem;

// Runs the completion in a real bash and compares the candidates it prints with expected lists.
// The fixture first fills a temporary folder with sample files and a driver script, and the folder
// is deleted after the test. Complete hands a typed line to the driver through a pipe and gathers
// its output. The driver sources the library before the completion file and sorts by byte value,
// so expected lists must stand in that order too.
const fs::path kCompletionLibrary = "/usr/share/bash-completion/bash_completion";
const fs::path kCompletionFile = fs::path(TERRAVEX_SOURCE_DIR) / "completion" / "terravex";

// Sets up the completion as bash does for a line typed up to its end, calls the function and
// prints the candidates, one per line.
const char* const kDriver = R"(
source "$1"
source "$2"
compopt() { :; }  # only allowed inside a completion bash itself started
COMP_LINE=$3
COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"$COMP_LINE"
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMPREPLY=()
_terravex terravex "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
)";

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stands before folder_ is set: a test that leaves SetUp here has an empty folder_, and
    // TearDown then removes nothing.
    TERRAVEX_REQUIRE_INSTALLED(kCompletionLibrary.string());
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = fs::temp_directory_path() / ("terravex-completion-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "out");
    // VALLEY.SC1 tries an upper-case extension, notes.txt must not be offered at all, and the svg
    // and html files belong to --map and --html.
    for (const char* name : {"lake.scn", "VALLEY.SC1", "notes.txt", "lake.svg", "lake.html"}) {
      std::ofstream(folder_ / name) << "x";
    }
    std::ofstream(folder_ / "driver.sh") << kDriver;
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  std::vector<std::string> Complete(const std::string& line) {
    // The built tool first on the path, for the record families it lists.
    std::string tool_folder = fs::path(TERRAVEX_BINARY).parent_path().string();
    std::string command = "cd '" + folder_.string() + "' && PATH='" + tool_folder +
                          "':\"$PATH\" bash driver.sh '" + kCompletionLibrary.string() + "' '" +
                          kCompletionFile.string() + "' '" + line + "'";
    std::vector<std::string> candidates;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return candidates;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      std::string candidate(buffer);
      if (!candidate.empty() && candidate.back() == '\n') candidate.pop_back();
      if (!candidate.empty()) candidates.push_back(candidate);
    }
    EXPECT_EQ(::pclose(pipe), 0) << line;
    return candidates;
  }

  fs::path folder_;
};

using Candidates = std::vector<std::string>;

// The number of cores as nproc tells it.
std::string Cores() {
  FILE* pipe = ::popen("nproc", "r");
  char text[32] = {};
  // Without a count this text becomes the expected candidate, so the --jobs case fails with a
  // readable reason.
  if (pipe == nullptr || std::fgets(text, sizeof text, pipe) == nullptr) return "(no nproc)";
  ::pclose(pipe);
  std::string cores(text);
  while (!cores.empty() && cores.back() == '\n') cores.pop_back();
  return cores;
}

// The words of every option of the table, sorted as the candidates are.
Candidates EveryOption() {
  Candidates words;
  for (const terravex::OptionRow& row : terravex::OptionRows()) {
    words.push_back(terravex::testkit::CompletionWord(row));
  }
  std::ranges::sort(words);
  return words;
}

TEST_F(CompletionTest, CompletesOptionsTypesFoldersAndSceneryFiles) {
  const std::pair<std::string, Candidates> cases[] = {
      {"terravex --", EveryOption()},
      {"terravex --st", {"--start=", "--stat", "--stdout", "--stop="}},
      {"terravex --diff -U ", {}},
      {"terravex -t ", {"sc1", "scn"}},
      {"terravex --type=", {"sc1", "scn"}},
      {"terravex --type=sc", {"sc1", "scn"}},
      {"terravex -s ", {}},
      {"terravex --jobs=", {"0", Cores()}},
      {"terravex --format=", {"jsonl", "text"}},
      {"terravex --only=geo", {"geometry"}},
      {"terravex --only=05,navigation", {"05,navigation-aids"}},
      {"terravex --only=nd", {"ndb"}},
      {"terravex --stop=", {}},
      {"terravex -o ", {"out"}},
      {"terravex --output=", {"out"}},
      // After a bare --map or --html come the FILEs.
      {"terravex --map ", {"VALLEY.SC1", "lake.scn", "out"}},
      {"terravex --html ", {"VALLEY.SC1", "lake.scn", "out"}},
      {"terravex --map=", {"lake.svg", "out"}},
      {"terravex --html=", {"lake.html", "out"}},
      {"terravex ", {"VALLEY.SC1", "lake.scn", "out"}},
      {"terravex -c l", {"lake.scn"}},
      {"terravex -- ", {"VALLEY.SC1", "lake.scn", "out"}},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(Complete(line), expected) << "[" << line << "]";
  }
}

}  // namespace
