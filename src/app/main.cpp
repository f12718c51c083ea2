// The terravex console tool over the real console, file system and clock of the system it was
// built for: the dialogue with no arguments, the command line with some.
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/dialogue.h"
#include "app/run_outcome.h"
#include "app/source_date_clock.h"

// The platform of the system built for, and the program's arguments after its name in UTF-8.
#ifdef _WIN32
#include "platform/windows/system.h"
using SystemConsole = terravex::WindowsConsole;
using SystemFileSystem = terravex::WindowsFileSystem;
using SystemClock = terravex::WindowsClock;
std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  return terravex::WindowsArguments();
}
#else
#include "platform/posix/system.h"
using SystemConsole = terravex::PosixConsole;
using SystemFileSystem = terravex::PosixFileSystem;
using SystemClock = terravex::PosixClock;
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}
#endif

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A closed output pipe is then a failed write: the run closes its files and ends quietly by
  // SIGPIPE itself, as any program writing into the pipe does (see EndBy).
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // So is a file grown to the size limit of the process (ulimit -f).
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return terravex::ReportingInternalErrors([argc, argv] {
    std::vector<std::string> argument_texts = ProgramArguments(argc, argv);
    std::vector<std::string_view> arguments(argument_texts.begin(), argument_texts.end());
    // The file system first: it keeps a closed standard stream from being taken by a file.
    SystemFileSystem file_system;
    SystemConsole console;
    SystemClock system_clock;
    std::optional<terravex::ClockReading> source_date;
    if (const char* value = std::getenv(terravex::kSourceDateVariable.data())) {
      source_date = terravex::SourceDateReading(value);
      if (!source_date) {
        console.WriteError("terravex: SOURCE_DATE_EPOCH '" + std::string(value) +
                           "' is not a whole number of seconds since 1970 (up to the year 9999)");
        return terravex::kStatusUsageError;
      }
    }
    terravex::SourceDateClock clock(system_clock, source_date);
    if (arguments.empty()) return terravex::RunDialogue(console, file_system, clock);
    return terravex::RunCommandLine(arguments, console, file_system, clock);
  });
}
