/*
 * Turns Win32 results into what the rest of the program works with: UTF-8 text, true or false, and
 * exceptions. Error texts go from GetLastError through WindowsErrorText to Utf8FromWide, so
 * LastErrorText has to be called before another system call changes the thread's error.
 * WriteStandardOutput builds on WriteAll in the same way and depends on the error code that a
 * failed write leaves behind.
 */
#include "platform/windows/win32.h"

#include <climits>

#include "platform/file_system.h"
#include "platform/interruption.h"
#include "platform/run_failure.h"

namespace terravex {

std::string LastErrorText() {
  return WindowsErrorText(::GetLastError());
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    // CallSize offers at most 1048576 bytes, so 2500000 bytes take at least three rounds, the last
    // with 402848. Advancing by written also covers a call that takes less than it was offered.
    if (!::WriteFile(handle, data, CallSize(size), &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

void LockAgainstOtherRuns(HANDLE file, const std::string& name) {
  OVERLAPPED exclusive{};
  // An error other than a lock violation returns just like success. The lock that is gained is not
  // released here: it lasts until it is unlocked or the handle is closed.
  if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &exclusive) ||
      ::GetLastError() != ERROR_LOCK_VIOLATION) {
    return;
  }
  // A shared lock is granted beside other readers but not beside a writer.
  OVERLAPPED shared{};
  bool only_readers =
      ::LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &shared) != 0;
  if (only_readers) ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &shared);
  throw RunFailure(OutputIsLockedFailure(name, only_readers ? HeldBy::Readers : HeldBy::Writer));
}

bool WriteStandardOutput(HANDLE output, const char* data, std::size_t size) {
  if (WriteAll(output, data, size)) return true;
  DWORD error = ::GetLastError();
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
    throw Interruption(StopCause::ClosedPipe);
  }
  return false;
}

std::string WindowsErrorText(unsigned long error_code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, error_code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "error " + std::to_string(error_code);
  std::wstring_view view(text, length);
  while (!view.empty() && (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' ' ||
                           view.back() == L'.')) {
    view.remove_suffix(1);
  }
  std::string message = Utf8FromWide(view);
  ::LocalFree(text);
  return message;
}

std::wstring WideFromUtf8(std::string_view text) {
  // Names and console writes are far shorter than INT_MAX bytes.
  int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  // The conversion call treats a length of 0 as an error, so empty text returns early.
  if (size == 0) return {};
  int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  if (size == 0) return {};
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace terravex
