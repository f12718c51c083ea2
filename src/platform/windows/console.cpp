// The console on Windows: typed answers with ReadConsoleW, text shown with WriteConsoleW, the
// bytes as they are for a pipe or a file.
#include <windows.h>

#include <atomic>

#include "platform/run_failure.h"
#include "platform/windows/system.h"
#include "platform/windows/win32.h"

namespace terravex {
namespace {

// Ctrl+Z at the start of a typed line ends the input, as for the system's own programs.
constexpr wchar_t kEndOfTyping = L'\x1A';

// Shows characters on a console; false with the error in GetLastError on failure.
bool WriteAllToConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD count = CallSize(text.size());
    // A surrogate pair is never cut in two between calls.
    if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), count, &written, nullptr)) return false;
    text.remove_prefix(written);
  }
  return true;
}

// The console's mode before the program changed it, put back at the end. Kept where the break
// handler finds it: the system runs that on its own thread, then ends without destructors.
class SavedConsoleMode {
 public:
  void Save(HANDLE console, DWORD mode) {
    mode_.store(mode);
    console_.store(console);
  }
  // Puts the mode back, once.
  void Restore() {
    HANDLE console = console_.exchange(nullptr);
    if (console != nullptr) ::SetConsoleMode(console, mode_.load());
  }

 private:
  std::atomic<HANDLE> console_{nullptr};
  std::atomic<DWORD> mode_{0};
};

SavedConsoleMode saved_error_mode;

// FALSE: the next handler, the system's own, then ends the program as usual.
BOOL WINAPI RestoreAtBreak(DWORD /*event*/) {
  saved_error_mode.Restore();
  return FALSE;
}

}  // namespace

WindowsConsole::WindowsConsole()
    : input_(::GetStdHandle(STD_INPUT_HANDLE)),
      output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
      error_(::GetStdHandle(STD_ERROR_HANDLE)),
      input_is_console_(IsConsole(input_)),
      output_is_console_(IsConsole(output_)),
      error_is_console_(IsConsole(error_)),
      error_takes_escapes_(false) {
  DWORD mode = 0;
  if (!error_is_console_ || !::GetConsoleMode(error_, &mode)) return;
  saved_error_mode.Save(error_, mode);
  ::SetConsoleCtrlHandler(RestoreAtBreak, TRUE);
  error_takes_escapes_ =
      ::SetConsoleMode(error_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT);
}

WindowsConsole::~WindowsConsole() {
  saved_error_mode.Restore();
  ::SetConsoleCtrlHandler(RestoreAtBreak, FALSE);
}

void WindowsConsole::Write(const char* data, std::size_t size) {
  bool written;
  if (output_is_console_) {
    std::string shown;
    shown_.Show(std::string_view(data, size), shown);
    written = WriteAllToConsole(output_, WideFromUtf8(shown));
  } else {
    written = WriteStandardOutput(output_, data, size);
  }
  if (!written) throw RunFailure(std::string(kConsoleWriteFailure) + LastErrorText());
}

bool WindowsConsole::ReadTypedAnswer(std::string& answer) {
  std::wstring line;
  bool got = typed_.Next(line, [this](wchar_t* buffer, std::size_t count) {
    DWORD read = 0;
    if (!::ReadConsoleW(input_, buffer, CallSize(count), &read, nullptr)) {
      throw RunFailure(std::string(kConsoleReadFailure) + LastErrorText());
    }
    return static_cast<std::size_t>(read);
  });
  if (!got || typing_ended_ || (!line.empty() && line.front() == kEndOfTyping)) {
    typing_ended_ = true;
    return false;
  }
  answer = Utf8FromWide(line);
  return true;
}

bool WindowsConsole::ReadAnswer(std::string& answer) {
  if (output_is_console_ && shown_.waiting()) {
    std::string rest;
    shown_.Finish(rest);
    if (!WriteAllToConsole(output_, WideFromUtf8(rest))) {
      throw RunFailure(std::string(kConsoleWriteFailure) + LastErrorText());
    }
  }
  // Typed at a console, the answer and its line end are on screen already.
  if (input_is_console_) return ReadTypedAnswer(answer);
  bool got = lines_.Next(answer, [this](char* buffer, std::size_t size) {
    DWORD read = 0;
    if (!::ReadFile(input_, buffer, CallSize(size), &read, nullptr)) {
      // The writing end of a pipe has closed: the end of the input.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
      throw RunFailure(std::string(kConsoleReadFailure) + LastErrorText());
    }
    return static_cast<std::size_t>(read);
  });
  if (got) {
    std::string shown = answer + '\n';
    Write(shown.data(), shown.size());
  }
  return got;
}

void WindowsConsole::ClearScreen() {
  if (!output_is_console_) return;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  COORD home{0, 0};
  DWORD done;
  bool cleared = ::GetConsoleScreenBufferInfo(output_, &screen);
  DWORD cells =
      cleared ? static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y) : 0;
  cleared = cleared && ::FillConsoleOutputCharacterW(output_, L' ', cells, home, &done) &&
            ::FillConsoleOutputAttribute(output_, screen.wAttributes, cells, home, &done) &&
            ::SetConsoleCursorPosition(output_, home);
  if (!cleared) throw RunFailure(std::string(kConsoleWriteFailure) + LastErrorText());
}

void WindowsConsole::WriteError(std::string_view message) {
  std::string line(message);
  line += '\n';
  WriteErrorBytes(line);
}

void WindowsConsole::WriteErrorBytes(std::string_view bytes) {
  if (silenced_) return;
  // Nothing more can be shown if this fails; the failure is kept for the run's status.
  bool written =
      error_is_console_
          ? WriteAllToConsole(error_, WideFromUtf8(TextForDisplay(bytes, ShownBytes::Utf8Terminal)))
          : WriteAll(error_, bytes.data(), bytes.size());
  if (!written) errors_lost_ = true;
}

void WindowsConsole::DrawStatusLine(std::string_view text) {
  if (silenced_) return;
  WriteAllToConsole(error_, WideFromUtf8(std::string(kReturnToLineStart) +
                                         TextForDisplay(text, ShownBytes::Utf8Terminal) +
                                         std::string(kClearToLineEnd)));
}

void WindowsConsole::ClearStatusLine() {
  if (silenced_) return;
  WriteAllToConsole(error_,
                    WideFromUtf8(std::string(kReturnToLineStart) + std::string(kClearToLineEnd)));
}

void WindowsConsole::SilenceErrors() {
  silenced_ = true;
  // The C library's standard error too, which reports an internal error.
  std::freopen("NUL", "w", stderr);
}

int WindowsConsole::ErrorWidth() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(error_, &screen)) return kWidth;
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

}  // namespace terravex
