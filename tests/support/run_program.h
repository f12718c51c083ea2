// Starts a built program with its standard handles on files, in a folder of its own, and waits
// for its end: through the shell on POSIX systems, with CreateProcessW on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace terravex::testkit {

// A run that takes longer than this has hung (on a pipe, say) and is ended.
inline constexpr int kRunSeconds = 60;

struct ProgramRun {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // each given to the program as it stands
  std::filesystem::path folder;        // the current folder of the run
  std::filesystem::path input;         // standard input reads this file
  std::filesystem::path output;        // standard output is written to this file
  std::filesystem::path errors;        // standard error is written to this file
  // Shell text run first in the same shell, such as a limit; POSIX systems only.
  std::string shell_setup;
  // Standard output goes to a pipe instead, whose reader goes away after the first byte.
  bool output_closed_after_first_byte = false;
  // Standard output is appended to the output file instead of replacing it.
  bool output_appended = false;
  // Standard error is appended to the errors file instead of replacing it.
  bool errors_appended = false;
};

// The exit status of the run; -1 when it did not exit by itself.
int RunProgram(const ProgramRun& run);

// Runs the program in `folder` with a pseudo-terminal as its standard input, output and error,
// `typed` typed there; `shown` gets everything the terminal showed. The exit status as above.
// POSIX systems only.
int RunProgramAtTerminal(const std::filesystem::path& program, const std::filesystem::path& folder,
                         const std::string& typed, std::string& shown);

// The command line that gives the program its arguments as they stand, each quoted as the
// Windows runtime splits them. Windows only.
std::wstring WindowsCommandLine(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments);

// `text` as one word of a POSIX shell's command line, in single quotes. POSIX systems only.
std::string ShellQuoted(const std::string& text);

}  // namespace terravex::testkit
