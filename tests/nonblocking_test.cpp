// Standard input and output left non-blocking by the parent process: the tool waits for answers
// that are not there yet and for room in a full output pipe, instead of ending the run.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using terravex::testkit::EndsWith;
using terravex::testkit::WriteWholeFile;

// Bytes of a type no decoder knows: one record and one progress line each, so the console gets
// more than a pipe holds (64 KiB on Linux).
constexpr int kRecords = 5000;
constexpr auto kPause = std::chrono::milliseconds(300);

void SetNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  ASSERT_GE(flags, 0);
  ASSERT_EQ(::fcntl(fd, F_SETFL, flags | O_NONBLOCK), 0);
}

TEST(NonBlockingConsole, AnswersAndOutputWaitForTheirPipes) {
  char pattern[] = "/tmp/terravex-nonblocking-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  WriteWholeFile(folder / "bytes.scn", std::string(kRecords, '\x04'));

  int input[2], output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  // The flag belongs to the pipe's open description, which the tool shares.
  SetNonBlocking(input[0]);
  SetNonBlocking(output[1]);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    for (int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
    if (::chdir(folder.c_str()) == 0) ::execl(TERRAVEX_BINARY, TERRAVEX_BINARY, nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);

  // The tool finds no answer at first, and later a console pipe it has filled.
  std::this_thread::sleep_for(kPause);
  // A tool that has already ended (it must not) leaves no reader: the write then fails instead
  // of ending the test by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string answers = "SCN\nbytes\n1\n99999\n";
  ssize_t written = ::write(input[1], answers.data(), answers.size());
  ::close(input[1]);
  std::this_thread::sleep_for(kPause);

  std::string console;
  char chunk[4096];
  for (ssize_t got; (got = ::read(output[0], chunk, sizeof chunk)) > 0;) console.append(chunk, got);
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::remove_all(folder);

  EXPECT_EQ(written, static_cast<ssize_t>(answers.size()));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << console.substr(console.size() > 300 ? console.size() - 300 : 0);
  EXPECT_TRUE(EndsWith(console, "P =  5000     $1388\n"));
}

}  // namespace
#endif
