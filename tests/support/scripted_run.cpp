#include "support/scripted_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace terravex::testing {

namespace fs = std::filesystem;

namespace {
// A modification time long past (2001), set on every scenery file a test puts in place.
constexpr timespec kPastTime{1'000'000'000, 0};
// A run that takes longer than this has hung (on a pipe, say); `timeout` then ends it.
constexpr int kRunSeconds = 60;
}  // namespace

::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
    return ::testing::AssertionSuccess();
  std::size_t shown = std::min(text.size(), tail.size() + 40);
  return ::testing::AssertionFailure()
         << "the text ends with\n[" << text.substr(text.size() - shown) << "]\nnot with\n[" << tail
         << "]";
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void ScriptedRunTest::SetUp() {
  char pattern[] = "/tmp/terravex-run-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  root_ = fs::canonical(pattern);
  work_ = root_ / "work";
  fs::create_directory(work_);
}

void ScriptedRunTest::TearDown() {
  for (const Stamp& before : stamps_) {
    Stamp after = StampOf(before.path);
    EXPECT_TRUE(after.bytes == before.bytes) << before.path << ": its bytes were changed";
    EXPECT_TRUE(after.mtime.tv_sec == before.mtime.tv_sec &&
                after.mtime.tv_nsec == before.mtime.tv_nsec)
        << before.path << ": its modification time was changed";
  }
  fs::remove_all(root_);
}

ScriptedRunTest::Stamp ScriptedRunTest::StampOf(const fs::path& path) {
  Stamp stamp{path, ReadWholeFile(path), {}};
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) stamp.mtime = st.st_mtim;
  return stamp;
}

void ScriptedRunTest::KeepStamp(const fs::path& path) {
  timespec times[2] = {kPastTime, kPastTime};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  stamps_.push_back(StampOf(path));
}

void ScriptedRunTest::AddScenery(const std::string& name, const std::string& bytes) {
  WriteWholeFile(work_ / name, bytes);
  KeepStamp(work_ / name);
}

void ScriptedRunTest::AddSparseScenery(const std::string& name, off_t length,
                                       const std::string& tail) {
  fs::path path = work_ / name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  off_t at = length - static_cast<off_t>(tail.size());
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), at), static_cast<ssize_t>(tail.size()));
  ::close(fd);
  KeepStamp(path);
}

ScriptedOutcome ScriptedRunTest::Run(const std::string& answers, const std::string& setup) {
  WriteWholeFile(root_ / "answers", answers);
  std::string command = "cd '" + work_.string() + "' && " + setup + "timeout " +
                        std::to_string(kRunSeconds) + " '" + binary_ +
                        "' < ../answers > ../out 2> ../err";
  int raw = std::system(command.c_str());
  ScriptedOutcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.console = ReadWholeFile(root_ / "out");
  outcome.errors = ReadWholeFile(root_ / "err");
  return outcome;
}

ScriptedOutcome ScriptedRunTest::RunAtTerminal(const std::string& answers) {
  ScriptedOutcome outcome;
  int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return outcome;
  }
  std::string device = ::ptsname(terminal);
  pid_t child = ::fork();
  if (child == 0) {
    // A session of its own, whose controlling terminal is the pseudo-terminal.
    ::setsid();
    int side = ::open(device.c_str(), O_RDWR);
    if (side < 0 || ::chdir(work_.c_str()) != 0) ::_exit(127);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(side, fd);
    ::close(side);
    ::close(terminal);
    ::execl(binary_, binary_, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The terminal keeps the typed lines until the tool reads them.
  if (::write(terminal, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
    ADD_FAILURE() << "the answers were not all typed";
  }
  // Everything shown, until the tool has ended and its side of the terminal is closed.
  char chunk[4096];
  for (int waited = 0; waited < kRunSeconds * 10;) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) == 0) {
      ++waited;
      continue;
    }
    ssize_t got = ::read(terminal, chunk, sizeof chunk);
    if (got <= 0) break;
    outcome.console.append(chunk, static_cast<std::size_t>(got));
  }
  ::kill(child, SIGKILL);  // when it has hung; an ended child is only reaped
  int raw = 0;
  ::waitpid(child, &raw, 0);
  ::close(terminal);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

std::vector<std::string> ScriptedRunTest::FolderNames() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace terravex::testing
