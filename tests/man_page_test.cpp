// The manual page renders cleanly, fits an 80-column terminal, and installs and uninstalls with
// the program, its bash completion and the JSON Schemas through the build's install rules and
// the Makefile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/needed_program.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::ShellQuoted;

const fs::path kSourceDir = TERRAVEX_SOURCE_DIR;
const fs::path kBuildDir = TERRAVEX_BUILD_DIR;
const fs::path kManPage = kSourceDir / "doc" / "terravex.1";
// Width of the terminal the examples of the page are laid out for.
constexpr std::size_t kTerminalWidth = 80;

struct CommandResult {
  int status;          // exit status, or -1 when the command did not exit normally
  std::string output;  // standard output and standard error together
};

CommandResult RunShell(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, count);
  int raw = pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  return result;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "terravex-man-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// An install writes the build's install_manifest.txt, which `make uninstall` reads. The test's
// install into a temporary prefix must not replace the manifest of the user's own `make install`,
// or a later uninstall would miss the real files; this keeps the manifest as it was.
class ManifestGuard {
 public:
  explicit ManifestGuard(fs::path manifest)
      : manifest_(std::move(manifest)), saved_(ReadFile(manifest_)) {}
  ~ManifestGuard() {
    if (saved_) {
      std::ofstream(manifest_, std::ios::binary | std::ios::trunc) << *saved_;
    } else {
      std::error_code ignored;
      fs::remove(manifest_, ignored);
    }
  }
  ManifestGuard(const ManifestGuard&) = delete;
  ManifestGuard& operator=(const ManifestGuard&) = delete;

 private:
  fs::path manifest_;
  std::optional<std::string> saved_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ManPage, GroffRendersWithoutWarnings) {
  TERRAVEX_REQUIRE_INSTALLED("groff");
  CommandResult result = RunShell("groff -man -ww -z " + ShellQuoted(kManPage.string()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
}

TEST(ManPage, MandocLintFindsNothing) {
  TERRAVEX_REQUIRE_INSTALLED("mandoc");
  CommandResult result = RunShell("mandoc -T lint " + ShellQuoted(kManPage.string()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
}

// The examples and the listing excerpt are set without filling, so nothing wraps them: every
// rendered line, indentation included, must fit the terminal.
TEST(ManPage, RenderedLinesFitAnEightyColumnTerminal) {
  TERRAVEX_REQUIRE_INSTALLED("groff");
  // -P-cbou: plain characters, without overstriking or colour sequences that would count as width.
  CommandResult result =
      RunShell("groff -man -Tascii -P-cbou -rLL=78n " + ShellQuoted(kManPage.string()));
  ASSERT_EQ(result.status, 0) << result.output;
  std::vector<std::string> lines = Lines(result.output);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kTerminalWidth) << line;
  }
}

TEST(Install, PutsTheProgramAndThePageUnderThePrefixAndUninstallRemovesThem) {
  TempDir prefix;
  ASSERT_FALSE(prefix.path().empty());
  const fs::path manifest = kBuildDir / "install_manifest.txt";
  ManifestGuard guard(manifest);

  CommandResult install = RunShell(ShellQuoted(TERRAVEX_CMAKE_COMMAND) + " --install " +
                                   ShellQuoted(kBuildDir.string()) + " --prefix " +
                                   ShellQuoted(prefix.path().string()));
  ASSERT_EQ(install.status, 0) << install.output;

  const fs::path program = prefix.path() / "bin" / "terravex";
  const fs::path page = prefix.path() / "share" / "man" / "man1" / "terravex.1";
  struct stat info {};
  ASSERT_EQ(stat(program.c_str(), &info), 0) << program;
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_NE(info.st_mode & S_IXUSR, 0u) << "the installed program is not executable";
  std::optional<std::string> installed_page = ReadFile(page);
  ASSERT_TRUE(installed_page.has_value()) << page << " was not installed";
  EXPECT_TRUE(installed_page == ReadFile(kManPage)) << "installed page differs from doc/terravex.1";
  const fs::path completion =
      prefix.path() / "share" / "bash-completion" / "completions" / "terravex";
  EXPECT_TRUE(ReadFile(completion) == ReadFile(kSourceDir / "completion" / "terravex"))
      << completion << " is not the completion file";

  // The JSON Schemas the manual names, in the prefix's share/terravex.
  std::vector<fs::path> schemas;
  for (const char* name : {"records.schema.json", "diff.schema.json"}) {
    schemas.push_back(prefix.path() / "share" / "terravex" / name);
    EXPECT_TRUE(ReadFile(schemas.back()) == ReadFile(kSourceDir / "doc" / name))
        << schemas.back() << " is not doc/" << name;
  }

  // The manifest lists exactly these files, which is what `make uninstall` removes.
  std::optional<std::string> listed = ReadFile(manifest);
  ASSERT_TRUE(listed.has_value());
  std::vector<std::string> entries = Lines(*listed);
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> installed{program.string(), completion.string(), page.string(),
                                     schemas[0].string(), schemas[1].string()};
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(entries, installed);

  TERRAVEX_REQUIRE_INSTALLED("make");
  CommandResult uninstall = RunShell("make -s -C " + ShellQuoted(kSourceDir.string()) +
                                     " uninstall BUILD=" + ShellQuoted(kBuildDir.string()));
  ASSERT_EQ(uninstall.status, 0) << uninstall.output;
  EXPECT_FALSE(fs::exists(program));
  EXPECT_FALSE(fs::exists(page));
  EXPECT_FALSE(fs::exists(completion));
  for (const fs::path& schema : schemas) EXPECT_FALSE(fs::exists(schema)) << schema;
}

}  // namespace
