/*
 * Runs a program as a child process on a pseudo-terminal and plays the user at its other end. The
 * constructor forks and starts the program. Typing writes to the terminal, and the waiting methods
 * gather what the program shows into one growing text, with a position marking how far earlier
 * waits have matched. Finishing drains the output and reaps the child; the destructor kills a
 * child that was not reaped.
 */
#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace terravex::testkit {

namespace {
constexpr int kWaitMilliseconds = 30'000;
constexpr useconds_t kModePollMicroseconds = 1000;
constexpr unsigned short kColumns = 80;
constexpr unsigned short kRows = 24;
}  // namespace

TerminalSession::TerminalSession(const std::string& binary, const std::filesystem::path& folder,
                                 const std::vector<std::string>& arguments, TerminalStreams streams,
                                 const TerminalSurroundings& surroundings) {
  terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  std::string device = ::ptsname(terminal_);
  // The errors file lies beside the run's folder, not in it: for "t/work" it is "t/err", so it
  // doesn't show up among the files the program leaves.
  std::string err = (folder / ".." / "err").string();
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("cannot fork");
  if (child_ == 0) {
    ::setsid();
    int tty = ::open(device.c_str(), O_RDWR);  // becomes the controlling terminal
    winsize size{kRows, kColumns, 0, 0};
    ::ioctl(tty, TIOCSWINSZ, &size);
    const std::filesystem::path& input = surroundings.input_file;
    // Opened before chdir, so a relative input path still counts from the test's own current
    // folder.
    int null_input = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int null_output = ::open("/dev/null", O_WRONLY);
    int err_file = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(streams.input ? tty : null_input, STDIN_FILENO);
    ::dup2(streams.output ? tty : null_output, STDOUT_FILENO);
    ::dup2(streams.error ? tty : err_file, STDERR_FILENO);
    // _exit ends the forked copy without running the test program's exit handlers or flushing its
    // buffers a second time.
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm", 1);
    if (!surroundings.locale.empty()) ::setenv("LC_ALL", surroundings.locale.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
}

TerminalSession::~TerminalSession() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
}

bool TerminalSession::ReadSome(int timeout_ms) {
  pollfd ready{terminal_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  ssize_t got = ::read(terminal_, buffer, sizeof buffer);
  if (got <= 0) return false;  // the tool has closed the terminal
  shown_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// The search starts after the previous match, so one showing can't satisfy two waits: with "a? b?"
// shown, waiting for "a?" moves the position to 2. Text split between reads is still found,
// because each pass searches the gathered text again.
bool TerminalSession::WaitFor(std::string_view text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
  for (;;) {
    std::size_t at = shown_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
  }
}

bool TerminalSession::WaitForPrompt(std::string_view text) {
  if (!WaitFor(text)) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
  for (;;) {
    termios mode{};
    if (::tcgetattr(terminal_, &mode) != 0) return false;
    // With ICANON off the program reads single keys; keys typed earlier would go through the
    // terminal's line editing.
    if ((mode.c_lflag & ICANON) == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(kModePollMicroseconds);
  }
}

void TerminalSession::Type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t written = ::write(terminal_, keys.data(), keys.size());
    if (written <= 0) throw std::runtime_error("cannot type at the terminal");
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

int TerminalSession::Finish() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
  int status = 0;
  for (;;) {
    // Drained before each check, since a program blocked on a full terminal could never exit.
    while (ReadSome(50)) {
    }
    pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      // Keeps the destructor from signalling a process id that has been reaped.
      child_ = -1;
      while (ReadSome(0)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
  }
}

}  // namespace terravex::testkit
