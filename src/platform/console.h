// The console as the tool uses it: answers read, bytes shown, standard error for status lines.
#pragma once

#include <string>
#include <string_view>

#include "text/byte_sink.h"
#include "text/shown_bytes.h"

namespace terravex {

// The console: answers typed (or piped) in, bytes shown. It is the sink of the console channel,
// which does the buffering; Write and ReadAnswer throw RunFailure when the console fails.
class Console : public ByteSink {
 public:
  static constexpr int kWidth = 80;

  // Reads one answer without its line end (LF or CR LF); false at the end of input. The answer is
  // then on screen, typed or echoed, so a scripted transcript reads like a typed one (controls
  // as '?' at a terminal).
  virtual bool ReadAnswer(std::string& answer) = 0;
  // Clears the screen when it is a terminal.
  virtual void ClearScreen() = 0;
  // Shows a message where the user sees it when the console itself has failed.
  virtual void WriteError(std::string_view message) = 0;
  // True when what is shown reaches a terminal, which acts on control bytes; false for a file
  // or a pipe, which keeps them.
  virtual bool OutputIsTerminal() const = 0;
  // The character set a terminal reads the bytes shown in: the locale's on POSIX systems,
  // UTF-8 at a Windows console, which is written UTF-16 converted from UTF-8.
  virtual CharacterSet TerminalCharacterSet() const = 0;

  // Standard error as the command line uses it: text written (by the terminal rule at a
  // terminal), a status line drawn in place of the one before it and cleared again, whether it
  // is a terminal, and how wide that terminal is.
  virtual void WriteErrorBytes(std::string_view bytes) = 0;
  virtual void DrawStatusLine(std::string_view text) = 0;
  virtual void ClearStatusLine() = 0;
  virtual bool ErrorIsTerminal() const = 0;
  virtual int ErrorWidth() = 0;
  // A write to standard error has failed (a full device, say): a message was lost, and the run
  // cannot end as if all was well.
  virtual bool ErrorsLost() const = 0;
  // Standard error leads to a file the run reads: nothing more is written to it, not even a
  // failure's message (the null device takes its place where the system allows).
  virtual void SilenceErrors() = 0;
};

// The control sequences of a status line: back to the start of the line, and clear to its end.
inline constexpr std::string_view kReturnToLineStart = "\r";
inline constexpr std::string_view kClearToLineEnd = "\x1b[K";

// The openings of the messages when the console cannot be read or written; the reason follows.
// The console's output is standard output, named as a failed write of any output names it.
inline constexpr std::string_view kConsoleReadFailure = "Cannot read the console: ";
inline constexpr std::string_view kConsoleWriteFailure = "Cannot write standard output: ";

}  // namespace terravex
