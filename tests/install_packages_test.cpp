// tools/install-packages over a package list of its own: which packages of the asked groups it
// finds missing, what it says about them and how it ends. TERRAVEX_NO_INSTALL=1 keeps it from
// installing anything, as a user without root would see it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::ShellQuoted;

// Only the source of a copy: SetUp takes the script from here, and the tests run the copy.
const fs::path kScript = fs::path(TERRAVEX_SOURCE_DIR) / "tools" / "install-packages";

// A status of -1 stays when the pipe can't be opened or the script doesn't exit by itself, so it
// matches none of the statuses the tests expect.
struct Result {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

class InstallPackagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests of one process
    // share the name, one after the other.
    folder_ =
        fs::temp_directory_path() / ("terravex-install-packages-" + std::to_string(::getpid()));
    // A folder left by a run that didn't reach TearDown would make copy_file fail, as it doesn't
    // overwrite.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(kScript, folder_ / "install-packages");
    // The one file that rows can name as there; the gone*.h files of the lists are never created.
    std::ofstream(folder_ / "present.h") << "\n";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the script with the list beside it; "@" in the list stands for the test's folder.
  Result Run(std::string list, const std::string& arguments) {
    // Each search starts again from the front, so the folder's path must not hold an '@' itself.
    for (std::size_t at; (at = list.find('@')) != std::string::npos;) {
      list.replace(at, 1, folder_.string());
    }
    // The unnamed stream is closed at the end of this statement, so the whole list is on disk
    // before the script starts. It replaces the list of an earlier call.
    std::ofstream(folder_ / "packages.txt") << list;
    // The paths are quoted, but the arguments are not: the shell has to split "tool test" into two
    // words. Standard error goes to a file because popen reads only standard output.
    std::string command = "TERRAVEX_NO_INSTALL=1 bash " +
                          ShellQuoted((folder_ / "install-packages").string()) + " " + arguments +
                          " 2>" + ShellQuoted((folder_ / "errors").string());
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      result.output.append(buffer, count);
    }
    // pclose waits for the script to end, so the errors file is complete when it is read below.
    int raw = ::pclose(pipe);
    // The raw value is a wait status, not the exit code; a script ended by a signal leaves -1.
    if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    std::ifstream errors(folder_ / "errors");
    result.errors.assign(std::istreambuf_iterator<char>(errors), {});
    return result;
  }

  fs::path folder_;
};

TEST_F(InstallPackagesTest, WhatIsMissingOfTheAskedGroupsDecidesTheEnd) {
  struct Case {
    const char* what;
    const char* list;
    const char* groups;
    int status;
    const char* said;  // a part of what standard error holds; "" for nothing at all
  };
  const Case cases[] = {
      {"everything there, comment rows not read",
       "# tool commented-out @/gone.h\n\ntool  libthere  @/present.h\ntool  shell  sh\n", "tool", 0,
       ""},
      {"a missing package stops the caller with the command that installs it",
       "tool  shell  sh\ntool  libgone  @/gone.h\ntool  tool-gone  no-such-command-terravex\n",
       "tool", 1, "missing libgone tool-gone; install with:\n"},
      {"only the asked groups count", "test  libgone  @/gone.h\ntool  shell  sh\n", "tool", 0, ""},
      {"a row of several groups serves each", "tool,test  libgone  @/gone.h\n", "test", 1,
       "missing libgone;"},
      {"a missing optional package is one line, no failure",
       "tool  liba  @/gone-a.h  optional: no line editing\n"
       "tool  libb  @/gone-b.h  optional: no line editing\n",
       "tool", 0, "liba libb not installed: no line editing ("},
      {"a package optional for one asked group and needed by another is needed",
       "tool  libedit  @/gone.h  optional: no line editing\ntest  libedit  @/gone.h\n", "tool test",
       1, "missing libedit;"},
      {"the same package optional for the one group asked",
       "tool  libedit  @/gone.h  optional: no line editing\ntest  libedit  @/gone.h\n", "tool", 0,
       "libedit not installed: no line editing ("},
      {"a group that the list does not have", "tool  shell  sh\n", "tool nope", 2,
       "no group 'nope'"},
  };
  // The cases share one folder; each Run overwrites the list and the errors of the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result result = Run(c.list, c.groups);
    EXPECT_EQ(result.status, c.status) << result.errors;
    EXPECT_EQ(result.output, "");
    if (std::string(c.said).empty()) {
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
    }
  }
}

TEST_F(InstallPackagesTest, TheCommandShownInstallsExactlyWhatIsMissing) {
  Result result =
      Run("tool  shell  sh\ntool  liba  @/gone-a.h\ntool  libb  @/gone-b.h\n"
          "tool  libc  @/gone-c.h  optional: no colours\n",
          "tool");
  ASSERT_EQ(result.status, 1) << result.errors;
  // The optional package has its line with its own command; the last line installs the rest.
  std::size_t last_line = result.errors.rfind('\n', result.errors.size() - 2) + 1;
  // The search for the line end began at size - 2 to pass over the final one: in "ab\ncd\n" it
  // starts at 4, finds 2, and the last line starts at 3.
  std::string command = result.errors.substr(last_line);
  EXPECT_NE(command.find("apt-get install liba libb"), std::string::npos) << result.errors;
  // Checking the end shows that libc isn't in this command; the command may stand in single
  // quotes, hence the second form.
  EXPECT_TRUE(command.ends_with("apt-get install liba libb\n") ||
              command.ends_with("apt-get install liba libb'\n"))
      << command;
  EXPECT_NE(result.errors.find("libc not installed: no colours (to have it: "), std::string::npos)
      << result.errors;
}

// Package a has rows in both groups but is printed once, c belongs only to bench and is left out,
// and b is printed although its file is missing.
TEST_F(InstallPackagesTest, ListPrintsThePackagesOfTheGroupsOnceInTheListsOrder) {
  Result result =
      Run("tool  a  sh\ntest  b  @/gone.h\ntest  a  sh\nbench  c  sh\ntool,test  d  sh\n",
          "--list tool test");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output, "a b d\n");
  EXPECT_EQ(result.errors, "");
}

}  // namespace
