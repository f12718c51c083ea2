#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>

#include <cstdlib>

#include "support/terminal_session.h"
#endif

namespace terravex::testkit {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// The exit status given to a run that is ended because it hung.
constexpr UINT kHungStatus = 255;

// The system's text for an error code, for a test's failure message.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = "error " + std::to_string(error);
  if (length != 0) message += ": " + fs::path(std::wstring(text, length)).string();
  ::LocalFree(text);
  return message;
}

// A file for a standard handle of the run; a test failure when it cannot be opened.
HANDLE Inheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE opened = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open " << path << " for the run: " << ErrorText(::GetLastError());
  }
  return opened;
}

// Wine closes the handles of an ended program a moment after its end, and a file still open
// cannot be removed: the run is over once its files are free again.
constexpr int kFreeTries = 200;
constexpr DWORD kFreeWaitMilliseconds = 10;

void WaitUntilFree(const fs::path& path) {
  for (int i = 0; i < kFreeTries; ++i) {
    HANDLE alone = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (alone != INVALID_HANDLE_VALUE) {
      ::CloseHandle(alone);
      return;
    }
    if (::GetLastError() != ERROR_SHARING_VIOLATION) return;
    ::Sleep(kFreeWaitMilliseconds);
  }
}

// Wine, on a loaded machine, now and then fails to start a program (CreateProcessW ends with
// ERROR_INTERNAL_ERROR: the new process died before its start was done). A program whose start
// failed ran none of its code, so the start is tried again, after a pause that grows each try.
constexpr int kStartTries = 5;
constexpr DWORD kStartPauseMilliseconds = 200;

// Starts the program; false (with a test failure naming the error) when every try failed.
bool StartProcess(const ProgramRun& run, STARTUPINFOW& start, PROCESS_INFORMATION& process) {
  std::wstring command = WindowsCommandLine(run.program, run.arguments);
  DWORD error = 0;
  for (int tries = 1; tries <= kStartTries; ++tries) {
    // No console at all: the program sees its handles as files and pipes, as in a script, and
    // a device name such as CON leads to nothing it could open.
    if (::CreateProcessW(run.program.c_str(), command.data(), nullptr, nullptr, TRUE,
                         DETACHED_PROCESS, nullptr, run.folder.c_str(), &start, &process)) {
      return true;
    }
    error = ::GetLastError();
    std::cerr << "cannot start " << run.program << " (" << ErrorText(error) << "), try " << tries
              << " of " << kStartTries << "\n";
    ::Sleep(kStartPauseMilliseconds * tries);
  }
  ADD_FAILURE() << "cannot start " << run.program << " in " << kStartTries
                << " tries: " << ErrorText(error);
  return false;
}

// An argument as the C runtime of the started program splits its command line: in quotes, a
// quote escaped by a backslash, and the backslashes before a quote doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

std::wstring WindowsCommandLine(const fs::path& program,
                                const std::vector<std::string>& arguments) {
  std::wstring command = QuotedArgument(program.wstring());
  for (const std::string& argument : arguments) {
    command += L" " + QuotedArgument(fs::u8path(argument).wstring());
  }
  return command;
}

int RunProgram(const ProgramRun& run) {
  if (!run.shell_setup.empty()) {
    ADD_FAILURE() << "a shell setup needs a POSIX shell: " << run.shell_setup;
    return -1;
  }
  HANDLE input = Inheritable(run.input, GENERIC_READ, OPEN_EXISTING);
  HANDLE errors = run.errors_appended ? Inheritable(run.errors, FILE_APPEND_DATA, OPEN_ALWAYS)
                                      : Inheritable(run.errors, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE pipe_reader = INVALID_HANDLE_VALUE;
  if (run.output_closed_after_first_byte) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (::CreatePipe(&pipe_reader, &output, &inherit, 0)) {
      ::SetHandleInformation(pipe_reader, HANDLE_FLAG_INHERIT, 0);
    } else {
      ADD_FAILURE() << "cannot make a pipe for the run: " << ErrorText(::GetLastError());
      output = pipe_reader = INVALID_HANDLE_VALUE;
    }
  } else if (run.output_appended) {
    output = Inheritable(run.output, FILE_APPEND_DATA, OPEN_ALWAYS);
  } else {
    output = Inheritable(run.output, GENERIC_WRITE, CREATE_ALWAYS);
  }
  int status = -1;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input;
  start.hStdOutput = output;
  start.hStdError = errors;
  PROCESS_INFORMATION process{};
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
      errors != INVALID_HANDLE_VALUE && StartProcess(run, start, process)) {
    ::CloseHandle(process.hThread);
    if (pipe_reader != INVALID_HANDLE_VALUE) {
      ::CloseHandle(output);  // the program holds the only writing end now
      output = INVALID_HANDLE_VALUE;
      char first;
      DWORD got;
      ::ReadFile(pipe_reader, &first, 1, &got, nullptr);
      ::CloseHandle(pipe_reader);
      pipe_reader = INVALID_HANDLE_VALUE;
    }
    DWORD waited = ::WaitForSingleObject(process.hProcess, kRunSeconds * 1000);
    if (waited == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, kHungStatus);
      ::WaitForSingleObject(process.hProcess, INFINITE);
    } else if (waited != WAIT_OBJECT_0) {
      ADD_FAILURE() << "cannot wait for " << run.program << ": " << ErrorText(::GetLastError());
    } else {
      DWORD code;
      if (::GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    }
    ::CloseHandle(process.hProcess);
  }
  for (HANDLE handle : {input, output, errors, pipe_reader}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  for (const fs::path& file : {run.input, run.output, run.errors}) WaitUntilFree(file);
  return status;
}

int RunProgramAtTerminal(const fs::path&, const fs::path&, const std::string&, std::string&) {
  ADD_FAILURE() << "a run at a pseudo-terminal needs a POSIX system";
  return -1;
}

#else

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int RunProgram(const ProgramRun& run) {
  std::string program = run.shell_setup + "timeout " + std::to_string(kRunSeconds) + " " +
                        ShellQuoted(run.program.string());
  for (const std::string& argument : run.arguments) program += " " + ShellQuoted(argument);
  program += " < " + ShellQuoted(run.input.string()) + (run.errors_appended ? " 2>> " : " 2> ") +
             ShellQuoted(run.errors.string());
  std::string command = "cd " + ShellQuoted(run.folder.string()) + " && ";
  if (!run.output_closed_after_first_byte) {
    std::string redirection = run.output_appended ? " >> " : " > ";
    int raw =
        std::system((command + program + redirection + ShellQuoted(run.output.string())).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // The status of a program before a pipe is kept in a file beside its output's.
  fs::path status_file = run.output;
  status_file += ".status";
  command += "(" + program + "; echo $? > " + ShellQuoted(status_file.string()) +
             ") | head -c 1 > /dev/null";
  if (std::system(command.c_str()) != 0) return -1;
  int status = -1;
  std::ifstream(status_file) >> status;
  return status;
}

int RunProgramAtTerminal(const fs::path& program, const fs::path& folder, const std::string& typed,
                         std::string& shown) {
  TerminalSession session(program.string(), folder, {}, {});
  // The terminal keeps the typed lines until the tool reads them.
  session.Type(typed);
  int status = session.Finish();
  shown = session.shown();
  return status;
}

#endif

}  // namespace terravex::testkit
