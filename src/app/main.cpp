// The terravex console tool: the decode run over the real console, file system and clock.
#include <csignal>

#include "app/dialogue.h"
#include "platform/platform.h"

int main() {
  // A closed output pipe is then a failed write with its own message, not a silent end.
  std::signal(SIGPIPE, SIG_IGN);
  terravex::StandardConsole console;
  terravex::PosixFileSystem file_system;
  terravex::SystemClock clock;
  return terravex::RunDialogue(console, file_system, clock);
}
