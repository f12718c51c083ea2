// Standard output and standard error as the tool writes to them: at a terminal every byte of
// text goes by the one terminal rule (text/shown_bytes.h) in the locale's character set; a file
// or a pipe gets the bytes as they are. The console and the listing to standard output share it.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/shown_bytes.h"

namespace terravex {

// The character set of the environment's locale (LC_ALL, LC_CTYPE, LANG), without changing the
// program's own; one that cannot be loaded counts as the C locale's single bytes.
CharacterSet LocaleCharacterSet();

// Text to standard output, shown by the rule at a terminal; false with errno set on failure, and
// a reader that has gone (EPIPE) ends the run quietly, as for any program that writes into a
// pipe: Interruption with StopCause::ClosedPipe.
bool WriteStandardOutput(const char* data, std::size_t size);
// Text to standard error, shown by the rule at a terminal; a failure is only kept, for
// StandardErrorFailed: nothing more can be shown.
void WriteStandardError(std::string_view bytes);
// A write to standard error has failed since the run began.
bool StandardErrorFailed();

// A control sequence of the tool's own (clear the screen, redraw a status line), as it is, after
// what waits of the text before it.
bool WriteStandardOutputControl(std::string_view sequence);
void WriteStandardErrorControl(std::string_view sequence);

// Shows what waits at the end of standard output's text (a character cut short), before an
// answer is read and at the end.
bool FinishStandardOutput();

}  // namespace terravex
