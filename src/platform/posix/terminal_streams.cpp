/*
 * Sends the tool's output to the two standard streams, passing text through a display rule at a
 * terminal and unchanged elsewhere. Each writing function calls one of two shared stream objects
 * and hands the result to that stream's check: a broken pipe on standard output throws, while a
 * failure on standard error only sets a flag. Control sequences first flush held-back text, so the
 * order of calls is kept on screen.
 */
#include "platform/posix/terminal_streams.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "platform/interruption.h"
#include "platform/posix/descriptors.h"
#include "text/ascii.h"

namespace terravex {
namespace {

// One standard stream: whether it is a terminal is asked once, and the text cut at the end of
// one write waits there for the next (writes may come from several threads).
class TerminalStream {
 public:
  explicit TerminalStream(int fd)
      : fd_(fd),
        terminal_(::isatty(fd) == 1),
        text_(ShownBytesFor(terminal_, terminal_ ? LocaleCharacterSet() : CharacterSet::Utf8)) {}

  bool Write(std::string_view bytes) {
    if (!terminal_) return WriteAll(fd_, bytes.data(), bytes.size());
    // Held through the write as well, so bytes leave in the order in which they passed through
    // text_.
    std::lock_guard<std::mutex> hold(mutex_);
    std::string shown;
    text_.Show(bytes, shown);
    return WriteAll(fd_, shown.data(), shown.size());
  }

  bool WriteControl(std::string_view sequence) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::string shown;
    text_.Finish(shown);
    shown.append(sequence);
    return WriteAll(fd_, shown.data(), shown.size());
  }

  bool Finish() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!text_.waiting()) return true;
    std::string shown;
    text_.Finish(shown);
    return WriteAll(fd_, shown.data(), shown.size());
  }

 private:
  int fd_;
  bool terminal_;
  std::mutex mutex_;
  TerminalText text_;
};

TerminalStream& StandardOutputStream() {
  // Built on first use, once even with several threads; the terminal and locale answers then stay
  // fixed for the run.
  static TerminalStream stream(STDOUT_FILENO);
  return stream;
}

TerminalStream& StandardErrorStream() {
  static TerminalStream stream(STDERR_FILENO);
  return stream;
}

// A write to standard error has failed since the run began.
std::atomic<bool> standard_error_failed{false};

void ErrorWritten(bool written) {
  // Never set back to false, so a later successful write does not hide an earlier loss.
  if (!written) standard_error_failed = true;
}

bool OutputWritten(bool written) {
  // Relies on errno as the failed write left it. EPIPE gets this far only when SIGPIPE has not
  // ended the process first.
  if (!written && errno == EPIPE) throw Interruption(StopCause::ClosedPipe);
  return written;
}

}  // namespace

CharacterSet LocaleCharacterSet() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return CharacterSet::EightBit;
  // Copied before freelocale, which may invalidate the returned text; upper-casing lets "utf-8"
  // and "utf8" match below.
  std::string codeset = AsciiUpper(::nl_langinfo_l(CODESET, locale));
  ::freelocale(locale);
  return codeset == "UTF-8" || codeset == "UTF8" ? CharacterSet::Utf8 : CharacterSet::EightBit;
}

bool WriteStandardOutput(const char* data, std::size_t size) {
  return OutputWritten(StandardOutputStream().Write(std::string_view(data, size)));
}

void WriteStandardError(std::string_view bytes) {
  ErrorWritten(StandardErrorStream().Write(bytes));
}

bool StandardErrorFailed() {
  return standard_error_failed;
}

bool WriteStandardOutputControl(std::string_view sequence) {
  return OutputWritten(StandardOutputStream().WriteControl(sequence));
}

void WriteStandardErrorControl(std::string_view sequence) {
  ErrorWritten(StandardErrorStream().WriteControl(sequence));
}

bool FinishStandardOutput() {
  return OutputWritten(StandardOutputStream().Finish());
}

}  // namespace terravex
