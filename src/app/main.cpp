// The terravex console tool: the dialogue over the real console, file system and clock of the
// system it was built for.
#include <csignal>

#include "app/dialogue.h"

#ifdef _WIN32
#include "platform/windows.h"
using SystemConsole = terravex::WindowsConsole;
using SystemFileSystem = terravex::WindowsFileSystem;
using SystemClock = terravex::WindowsClock;
#else
#include "platform/posix.h"
using SystemConsole = terravex::PosixConsole;
using SystemFileSystem = terravex::PosixFileSystem;
using SystemClock = terravex::PosixClock;
#endif

int main() {
#ifdef SIGPIPE
  // A closed output pipe is then a failed write with its own message, not a silent end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // So is a file grown to the size limit of the process (ulimit -f).
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  SystemConsole console;
  SystemFileSystem file_system;
  SystemClock clock;
  return terravex::RunDialogue(console, file_system, clock);
}
