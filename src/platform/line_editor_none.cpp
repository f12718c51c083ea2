// The build without a line editor (no libedit, or a system without it).
#include "platform/line_editor.h"

namespace terravex {

std::unique_ptr<LineEditor> MakeTerminalLineEditor() {
  return nullptr;
}

}  // namespace terravex
