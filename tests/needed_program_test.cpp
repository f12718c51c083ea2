// The lookup of what a test needs from outside: on the search path or as a file, and the
// Debian package that the message names when it is missing.
#include "support/needed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using terravex::testkit::MissingProgram;

// Checks what MissingProgram answers for a program or file that a test needs: nullopt when it is
// there, otherwise a sentence naming the Debian package from a list row. Each test fills folders
// below a temporary folder of its own, turns their names into a search path and passes both path
// and list in, so neither the machine's PATH nor its real package list decides the result. The
// rows of kList pair a package with the program name or absolute path that shows it is present.
constexpr std::string_view kList =
    "# groups  package  present-when\n"
    "test      libxml2-utils   xmllint\n"
    "test      bash-completion /usr/share/no-such-folder/bash_completion\n"
    "tool      libedit-dev     /usr/include/no-such-header.h   optional: no line editing\n";

class NeededProgramTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps tests running at the same time apart; as the folder's name is the same
    // in every run, leftovers of a killed run are removed before it is filled.
    folder_ = fs::temp_directory_path() / (std::string("terravex-needed-") + test->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "bin");
    fs::create_directories(folder_ / "other");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A file named `name` in `folder`, executable or not.
  void Place(const std::string& folder, const std::string& name, bool executable) {
    fs::path path = folder_ / folder / name;
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(
        path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }
  std::string Path(const std::string& folders) const {
    std::string text;
    std::size_t start = 0;
    // With "bin:other" (size 9) the passes take 0 to 3 and 4 to 9, then start is 10 and the loop
    // ends. The last name has no colon after it, so its end is the size.
    while (start <= folders.size()) {
      std::size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      if (!text.empty()) text += ':';
      text += (folder_ / folders.substr(start, end - start)).string();
      start = end + 1;
    }
    return text;
  }

  fs::path folder_;
};

TEST_F(NeededProgramTest, AProgramInAnyFolderOfTheSearchPathIsThere) {
  Place("other", "xmllint", true);
  EXPECT_EQ(MissingProgram("xmllint", Path("bin:other"), kList), std::nullopt);
  // The leading colon and the double one make empty entries, which must not end the search before
  // "other" is reached.
  EXPECT_EQ(MissingProgram("xmllint", ":" + Path("bin") + "::" + Path("other"), kList),
            std::nullopt);
}

// The folder on the path holds something else than the program; the program itself is only in
// a folder off the path.
TEST_F(NeededProgramTest, AMissingProgramNamesItsPackage) {
  struct Case {
    const char* what;
    void (*set_up)(NeededProgramTest&);
  };
  const Case cases[] = {
      {"nothing", [](NeededProgramTest&) {}},
      {"a file that cannot be run", [](NeededProgramTest& t) { t.Place("bin", "xmllint", false); }},
      {"a folder",
       [](NeededProgramTest& t) { fs::create_directory(t.folder_ / "bin" / "xmllint"); }},
      {"a longer name", [](NeededProgramTest& t) { t.Place("bin", "xmllint2", true); }},
  };
  Place("other", "xmllint", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set_up(*this);
    EXPECT_EQ(MissingProgram("xmllint", Path("bin"), kList),
              "xmllint is needed for this test (Debian package libxml2-utils)");
    // Each case starts from an empty bin; remove_all also takes the folder that one case makes
    // there.
    for (const auto& entry : fs::directory_iterator(folder_ / "bin")) fs::remove_all(entry.path());
  }
}

TEST_F(NeededProgramTest, AFileIsLookedForWhereItsPathSays) {
  EXPECT_EQ(MissingProgram("/usr/share/no-such-folder/bash_completion", Path("bin"), kList),
            "/usr/share/no-such-folder/bash_completion is needed for this test "
            "(Debian package bash-completion)");
  Place("other", "present.h", false);
  std::string present = (folder_ / "other" / "present.h").string();
  // The search path is empty and the file is not executable, yet it counts as present: a path is
  // looked up as it stands.
  EXPECT_EQ(MissingProgram(present, "", kList), std::nullopt);
}

TEST_F(NeededProgramTest, ANeedThatNoRowNamesSaysSo) {
  std::optional<std::string> missing = MissingProgram("frobnicate", Path("bin"), kList);
  // Stops here on nullopt, since the next check dereferences the optional.
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(missing->starts_with("frobnicate is needed for this test (and no row of "))
      << *missing;
}

}  // namespace
