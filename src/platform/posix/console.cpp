// The console on POSIX: standard input and output, with the line editor at a terminal.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/line_editor.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/system.h"
#include "platform/posix/terminal_streams.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr std::string_view kAnsiClearScreen = "\x1b[H\x1b[2J";

}  // namespace

PosixConsole::PosixConsole()
    : input_is_terminal_(::isatty(STDIN_FILENO) == 1),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
      error_is_terminal_(::isatty(STDERR_FILENO) == 1),
      character_set_(LocaleCharacterSet()) {
  if (input_is_terminal_ && output_is_terminal_) editor_ = MakeTerminalLineEditor();
}

PosixConsole::~PosixConsole() {
  try {
    ShowPrompt();
    FinishStandardOutput();
  } catch (...) {
    // The run has ended; nothing more can be shown, not even to a reader that has gone.
  }
}

void PosixConsole::WriteOut(const char* data, std::size_t size) {
  if (!WriteStandardOutput(data, size)) {
    throw RunFailure(std::string(kConsoleWriteFailure) + std::strerror(errno));
  }
}

void PosixConsole::ShowPrompt() {
  if (prompt_.empty()) return;
  std::string open_line;
  open_line.swap(prompt_);
  WriteOut(open_line.data(), open_line.size());
}

void PosixConsole::Write(const char* data, std::size_t size) {
  if (editor_ == nullptr) {
    WriteOut(data, size);
    return;
  }
  // Whole lines are shown at once; an open line after them is held back until it is ended or
  // becomes a prompt.
  std::string_view bytes(data, size);
  std::size_t line_end = bytes.rfind('\n');
  if (line_end != std::string_view::npos) {
    ShowPrompt();
    WriteOut(data, line_end + 1);
    bytes.remove_prefix(line_end + 1);
  }
  prompt_.append(bytes);
}

bool PosixConsole::ReadAnswer(std::string& answer) {
  if (editor_ != nullptr) {
    // The editor shows the prompt itself, so it is given as the terminal is shown text.
    std::string prompt = TextForDisplay(prompt_, ShownBytesFor(true, character_set_));
    prompt_.clear();
    if (!FinishStandardOutput()) {
      throw RunFailure(std::string(kConsoleWriteFailure) + std::strerror(errno));
    }
    return editor_->ReadLine(prompt, answer);
  }
  if (!FinishStandardOutput()) {
    throw RunFailure(std::string(kConsoleWriteFailure) + std::strerror(errno));
  }
  bool got = lines_.Next(answer, [](char* buffer, std::size_t size) {
    ssize_t read = ReadSome(STDIN_FILENO, buffer, size);
    if (read < 0) {
      throw RunFailure(std::string(kConsoleReadFailure) + std::strerror(errno));
    }
    return static_cast<std::size_t>(read);
  });
  if (got && !input_is_terminal_) {
    std::string shown = answer + '\n';
    Write(shown.data(), shown.size());
  }
  return got;
}

void PosixConsole::ClearScreen() {
  if (!output_is_terminal_) return;
  ShowPrompt();
  if (!WriteStandardOutputControl(kAnsiClearScreen)) {
    throw RunFailure(std::string(kConsoleWriteFailure) + std::strerror(errno));
  }
}

void PosixConsole::WriteError(std::string_view message) {
  if (editor_ != nullptr) {
    try {
      ShowPrompt();  // what stands before the message on screen
    } catch (const RunFailure&) {
      // The message is shown on standard error all the same.
    }
  }
  std::string line(message);
  line += '\n';
  WriteErrorBytes(line);
}

void PosixConsole::WriteErrorBytes(std::string_view bytes) {
  WriteStandardError(bytes);
}

void PosixConsole::DrawStatusLine(std::string_view text) {
  WriteStandardErrorControl(kReturnToLineStart);
  WriteStandardError(text);
  WriteStandardErrorControl(kClearToLineEnd);
}

void PosixConsole::ClearStatusLine() {
  WriteStandardErrorControl(std::string(kReturnToLineStart) + std::string(kClearToLineEnd));
}

bool PosixConsole::ErrorsLost() const {
  return StandardErrorFailed();
}

void PosixConsole::SilenceErrors() {
  // In its place, so that no write to standard error by any part of the program reaches the file.
  UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!null || ::dup2(null.get(), STDERR_FILENO) < 0) ::close(STDERR_FILENO);
}

int PosixConsole::ErrorWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kWidth;
}

}  // namespace terravex
