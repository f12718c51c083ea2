#include "support/symbolic_links.h"

#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/scripted_run.h"
#endif

namespace terravex::testkit {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// Wine's own export, which Windows does not have.
bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The last line the host shell writes, with its status after it.
constexpr std::string_view kEndMark = "terravex-host-status ";
// How long a host command may take, in pauses of kPauseMilliseconds.
constexpr int kMostPauses = 3000;
constexpr DWORD kPauseMilliseconds = 10;

// Runs `script` in the host system's shell (under wine, its root is drive Z:) in `folder`, with
// `words` as $1, $2 ...: its exit status, and what it wrote to standard output in `output`.
// Wine gives no handle to wait for a host program on, so its end is told by a last line.
int RunHostShell(const std::string& script, const std::vector<std::string>& words,
                 const fs::path& folder, std::string& output) {
  static std::atomic<int> runs = 0;
  const fs::path written =
      fs::temp_directory_path() /
      ("terravex-host-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(runs++));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = ::CreateFileW(written.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot create " << written;
    return -1;
  }
  std::vector<std::string> arguments = {"-c", script + "; echo \"" + std::string(kEndMark) + "$?\"",
                                        "sh"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  const fs::path shell = L"Z:\\bin\\sh";
  std::wstring command = WindowsCommandLine(shell, arguments);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = out;
  start.hStdOutput = out;
  start.hStdError = out;
  PROCESS_INFORMATION process{};
  bool started = ::CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.c_str(), &start, &process);
  ::CloseHandle(out);
  int status = -1;
  if (!started) {
    ADD_FAILURE() << "cannot start the host's shell: error " << ::GetLastError();
  } else {
    for (HANDLE handle : {process.hProcess, process.hThread}) {
      if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    for (int pause = 0; pause < kMostPauses; ++pause) {
      output = ReadWholeFile(written);
      std::size_t mark = output.rfind(kEndMark);
      if (mark != std::string::npos && output.ends_with('\n')) {
        status = std::stoi(output.substr(mark + kEndMark.size()));
        output.resize(mark);
        break;
      }
      ::Sleep(kPauseMilliseconds);
    }
    if (status == -1) ADD_FAILURE() << "the host's shell did not end: " << script;
  }
  std::error_code ignored;
  fs::remove(written, ignored);
  return status;
}

}  // namespace

bool MakeSymbolicLink(const std::string& target, const fs::path& link) {
  if (!UnderWine()) return false;
  std::string output;
  return RunHostShell("ln -s -- \"$1\" \"$2\"", {target, Utf8Name(link.filename())},
                      link.parent_path(), output) == 0;
}

void RemoveSymbolicLinks(const fs::path& folder, const std::vector<std::string>& names) {
  if (!UnderWine() || names.empty()) return;
  std::string output;
  RunHostShell("rm -f -- \"$@\"", names, folder, output);
}

std::optional<std::string> SymbolicLinkTarget(const fs::path& path) {
  if (!UnderWine()) return std::nullopt;
  std::string output;
  if (RunHostShell("readlink -- \"$1\"", {Utf8Name(path.filename())}, path.parent_path(), output) !=
      0) {
    return std::nullopt;
  }
  if (output.ends_with('\n')) output.pop_back();
  return output;
}

#else

bool MakeSymbolicLink(const std::string& target, const fs::path& link) {
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error;
}

void RemoveSymbolicLinks(const fs::path& folder, const std::vector<std::string>& names) {
  std::error_code ignored;
  for (const std::string& name : names) fs::remove(folder / name, ignored);
}

std::optional<std::string> SymbolicLinkTarget(const fs::path& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return std::nullopt;
  return fs::read_symlink(path, error).string();
}

#endif

}  // namespace terravex::testkit
