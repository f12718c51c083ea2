// The line editor of the dialogue at a terminal: answers typed with the cursor keys, Home, End,
// Delete and the shell's control keys, and the answers already given in this run recalled with
// Up and Down. Built on libedit where the build has it; without it there is none, and answers are
// read as the terminal's own line discipline gives them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace terravex {

class LineEditor {
 public:
  virtual ~LineEditor() = default;
  // Shows the prompt, reads one edited line into `line` (without its line end) and leaves the
  // cursor on the next line; false at the end of input (Ctrl-D on an empty line). Throws
  // RunFailure when the terminal cannot be read.
  virtual bool ReadLine(std::string_view prompt, std::string& line) = 0;
};

// The editor on standard input and output, both terminals; null when the build has none.
std::unique_ptr<LineEditor> MakeTerminalLineEditor();

}  // namespace terravex
