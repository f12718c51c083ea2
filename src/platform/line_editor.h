// The dialogue's line editor at a terminal: cursor keys, Home, End, Delete, the shell's control
// keys, and this run's answers recalled with Up and Down. On libedit where the build has it;
// without it answers come as the terminal's own line discipline gives them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace terravex {

class LineEditor {
 public:
  virtual ~LineEditor() = default;
  // Shows the prompt and reads one edited line without its line end, the cursor left on the next
  // line; false at the end of input (Ctrl-D on an empty line), RunFailure when the read fails.
  virtual bool ReadLine(std::string_view prompt, std::string& line) = 0;
};

// The editor on standard input and output, both terminals; null when the build has none.
std::unique_ptr<LineEditor> MakeTerminalLineEditor();

}  // namespace terravex
