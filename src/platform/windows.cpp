#include "platform/windows.h"

#include <windows.h>
// <shellapi.h> needs the types of <windows.h> before it.
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <new>

#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr int kMillisecondsPerHundredth = 10;
// The most characters or bytes handed to one system call; far below the DWORD limit.
constexpr std::size_t kMostPerCall = 1 << 20;
// Ctrl+Z at the start of a typed line ends the input, as for the system's own programs.
constexpr wchar_t kEndOfTyping = L'\x1A';
// The prefix of the full path of a device (\\.\NUL, \\.\COM1).
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
struct FindCloser {
  void operator()(HANDLE handle) const { ::FindClose(handle); }
};
// Only valid handles are kept in these: CreateFileW and FindFirstFileExW are checked first.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;
using FindHandle = std::unique_ptr<void, FindCloser>;

DWORD CallSize(std::size_t size) {
  return static_cast<DWORD>(std::min(size, kMostPerCall));
}

std::string LastErrorText() {
  return WindowsErrorText(::GetLastError());
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// Writes all bytes to a handle; false with the error in GetLastError on failure.
bool WriteAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(handle, data, CallSize(size), &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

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

// The length of text without a UTF-8 sequence that its end cuts short.
std::size_t CompleteUtf8Length(std::string_view text) {
  std::size_t size = text.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = byte >= 0xF8   ? 1
                         : byte >= 0xF0 ? 4
                         : byte >= 0xE0 ? 3
                         : byte >= 0xC0 ? 2
                                        : 1;
    return length > back ? size - back : size;
  }
  return size;
}

// A name for the system: refused (RunFailure) when it holds a zero byte, which would cut it.
std::wstring SystemName(std::string_view what, const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    throw RunFailure(FileFailure(what, name, WindowsErrorText(ERROR_INVALID_NAME)));
  }
  return WideFromUtf8(name);
}

bool StartsWithTwoSeparators(std::wstring_view name) {
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return name.size() >= 2 && separator(name[0]) && separator(name[1]);
}

// A reserved name (NUL, CON, COM1, LPT1 ..., with any extension and in any folder) leads to a
// device, whose full path the system writes as \\.\NAME. It is told before opening, because
// opening some devices fails (CON without a console) or waits. A name typed as \\... is
// opened and judged by the kind of what it leads to.
bool IsReservedDeviceName(const std::wstring& name) {
  if (StartsWithTwoSeparators(name)) return false;
  DWORD needed = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;  // no full path: opening it reports the fault
  std::wstring full(needed, L'\0');
  DWORD length = ::GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return false;
  return std::wstring_view(full.data(), length).starts_with(kDevicePrefix);
}

bool IsFolder(const std::wstring& name) {
  DWORD attributes = ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The volume and the file's index on it: the same for every name of the file (hard links,
// symbolic links).
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class WindowsSceneryFile : public RandomAccessFile {
 public:
  WindowsSceneryFile(UniqueHandle file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}

  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      // A positioned read: the offset travels with the call.
      auto at = static_cast<std::uint64_t>(offset) + done;
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD got = 0;
      if (!::ReadFile(file_.get(), buffer + done, CallSize(size - done), &got, &position)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        throw RunFailure(FileFailure("Cannot read", name_, LastErrorText()));
      }
      if (got == 0) break;  // end of file
      done += got;
    }
    return done;
  }

  std::int64_t Size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file_.get(), &size)) {
      throw RunFailure(FileFailure("Cannot read", name_, LastErrorText()));
    }
    return size.QuadPart;
  }

 private:
  UniqueHandle file_;
  std::string name_;
};

class WindowsOutputFile : public OutputFile {
 public:
  WindowsOutputFile(UniqueHandle file, std::string name, std::optional<FileIdentity> identity)
      : file_(std::move(file)), name_(std::move(name)), identity_(identity) {}

  std::optional<FileIdentity> identity() const override { return identity_; }

  void Empty() override {
    if (!identity_) return;  // a device has nothing to cut
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file_.get(), &info)) {
      throw RunFailure(FileFailure("Cannot create", name_, LastErrorText()));
    }
    // Only a file with bytes is truncated, as on POSIX; nothing has been written, so the file
    // pointer is still at the start.
    bool has_bytes = info.nFileSizeHigh != 0 || info.nFileSizeLow != 0;
    if (has_bytes && !::SetEndOfFile(file_.get())) {
      throw RunFailure(FileFailure("Cannot create", name_, LastErrorText()));
    }
  }

  void Write(const char* data, std::size_t size) override {
    if (!file_)
      throw RunFailure(FileFailure("Cannot write", name_, WindowsErrorText(ERROR_INVALID_HANDLE)));
    if (!WriteAll(file_.get(), data, size)) {
      throw RunFailure(FileFailure("Cannot write", name_, LastErrorText()));
    }
  }

  void Close() override {
    if (!file_) return;
    if (!::CloseHandle(file_.release())) {
      throw RunFailure(FileFailure("Cannot close", name_, LastErrorText()));
    }
  }

 private:
  UniqueHandle file_;
  std::string name_;
  std::optional<FileIdentity> identity_;
};

// A listing sent to standard output gets its bytes as they are, a console included.
class StandardOutputFile : public OutputFile {
 public:
  std::optional<FileIdentity> identity() const override { return std::nullopt; }
  void Empty() override {}
  void Write(const char* data, std::size_t size) override {
    if (!WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), data, size)) {
      throw RunFailure(FileFailure("Cannot write", kStandardOutputName, LastErrorText()));
    }
  }
  void Close() override {}
};

// The identity of an open disk file; false for a device or a pipe, which have none.
bool DiskFileIdentity(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info)) {
    return false;
  }
  identity = IdentityOf(info);
  return true;
}

// The identity of a file just opened as `name`: none for a device or a pipe; throws
// RunFailure ("<what> <name>: ...") when a disk file cannot tell it.
std::optional<FileIdentity> OpenedIdentity(HANDLE file, std::string_view what,
                                           const std::string& name) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) {
    throw RunFailure(FileFailure(what, name, LastErrorText()));
  }
  return IdentityOf(info);
}

}  // namespace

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

// ---------------------------------------------------------------------------------------------
// Arguments

namespace {

// Adds the argument, or the names its wildcards match.
void AddExpanded(std::vector<std::string>& arguments, std::wstring_view argument) {
  std::size_t name_start = argument.find_last_of(L"\\/:");
  std::size_t folder_length = name_start == std::wstring_view::npos ? 0 : name_start + 1;
  std::size_t before = arguments.size();
  if (argument.substr(folder_length).find_first_of(L"*?") != std::wstring_view::npos) {
    std::wstring pattern(argument);
    WIN32_FIND_DATAW found;
    HANDLE first = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                      FindExSearchNameMatch, nullptr, 0);
    if (first != INVALID_HANDLE_VALUE) {
      FindHandle search(first);
      std::wstring path(argument.substr(0, folder_length));
      do {
        std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        arguments.push_back(Utf8FromWide(path + found.cFileName));
      } while (::FindNextFileW(search.get(), &found));
    }
  }
  if (arguments.size() == before) arguments.push_back(Utf8FromWide(argument));
}

}  // namespace

std::vector<std::string> WindowsArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (split == nullptr) throw std::bad_alloc();  // it fails only for want of memory
  for (int i = 1; i < count; ++i) AddExpanded(arguments, split[i]);
  ::LocalFree(split);
  return arguments;
}

// ---------------------------------------------------------------------------------------------
// Console

WindowsConsole::WindowsConsole()
    : input_(::GetStdHandle(STD_INPUT_HANDLE)),
      output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
      error_(::GetStdHandle(STD_ERROR_HANDLE)),
      input_is_console_(IsConsole(input_)),
      output_is_console_(IsConsole(output_)),
      error_is_console_(IsConsole(error_)),
      error_takes_escapes_(false) {
  DWORD mode = 0;
  error_takes_escapes_ =
      error_is_console_ && ::GetConsoleMode(error_, &mode) &&
      ::SetConsoleMode(error_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT);
}

void WindowsConsole::Write(const char* data, std::size_t size) {
  bool written;
  if (output_is_console_) {
    // A UTF-8 character cut by the end of this write waits for the rest in the next one.
    unfinished_.append(data, size);
    std::size_t complete = CompleteUtf8Length(unfinished_);
    written =
        WriteAllToConsole(output_, WideFromUtf8(std::string_view(unfinished_).substr(0, complete)));
    unfinished_.erase(0, complete);
  } else {
    written = WriteAll(output_, data, size);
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
    Write(answer.data(), answer.size());
    Write("\n", 1);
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
  // Nothing more can be done if this fails.
  if (error_is_console_) {
    WriteAllToConsole(error_, WideFromUtf8(bytes));
  } else {
    WriteAll(error_, bytes.data(), bytes.size());
  }
}

int WindowsConsole::ErrorWidth() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!::GetConsoleScreenBufferInfo(error_, &screen)) return kWidth;
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

// ---------------------------------------------------------------------------------------------
// File system

std::string WindowsFileSystem::CurrentDirectory() {
  std::wstring path;
  DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  while (needed > path.size()) {
    path.assign(needed, L'\0');
    needed = ::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (needed == 0) break;
  }
  if (needed == 0)
    throw RunFailure(FileFailure("Cannot read", kCurrentFolderName, LastErrorText()));
  path.resize(needed);  // without the closing zero
  return Utf8FromWide(path);
}

std::vector<DirectoryEntry> WindowsFileSystem::ListCurrentDirectory() {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE first = ::FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (first == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    throw RunFailure(FileFailure("Cannot read", kCurrentFolderName, LastErrorText()));
  }
  FindHandle search(first);
  do {
    std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(
        {Utf8FromWide(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (::FindNextFileW(search.get(), &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) {
    throw RunFailure(FileFailure("Cannot read", kCurrentFolderName, LastErrorText()));
  }
  return entries;
}

std::uint64_t WindowsFileSystem::FreeBytes() {
  ULARGE_INTEGER available;
  if (!::GetDiskFreeSpaceExW(L".", &available, nullptr, nullptr)) {
    throw RunFailure(FileFailure("Cannot read", kCurrentFolderName, LastErrorText()));
  }
  return available.QuadPart;
}

// Names on Windows are found without regard to letter case by the system itself, so the name
// is opened as typed.
SceneryOpening WindowsFileSystem::OpenScenery(const std::string& name) {
  std::wstring wide = SystemName("Cannot open", name);
  SceneryOpening opening;
  if (IsReservedDeviceName(wide)) return opening;
  HANDLE opened = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A folder is refused with "access denied" when opened as a file.
    if (error == ERROR_FILE_NOT_FOUND || (error == ERROR_ACCESS_DENIED && IsFolder(wide))) {
      return opening;
    }
    throw RunFailure(FileFailure("Cannot open", name, WindowsErrorText(error)));
  }
  UniqueHandle file(opened);
  std::optional<FileIdentity> identity = OpenedIdentity(opened, "Cannot open", name);
  if (!identity) return opening;  // a device or a pipe
  opening.identity = *identity;
  opening.file = std::make_unique<WindowsSceneryFile>(std::move(file), name);
  return opening;
}

std::unique_ptr<OutputFile> WindowsFileSystem::CreateOutput(const std::string& name,
                                                            const FileIdentity& keep) {
  std::wstring wide = SystemName("Cannot create", name);
  // Opened without truncating, so that a name leading to the scenery file is refused before a
  // single byte of it is lost.
  HANDLE opened = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    throw RunFailure(FileFailure("Cannot create", name, LastErrorText()));
  }
  UniqueHandle file(opened);
  std::optional<FileIdentity> identity = OpenedIdentity(opened, "Cannot create", name);
  if (identity == keep) throw RunFailure(OutputIsSceneryFailure(name));  // a device has none
  return std::make_unique<WindowsOutputFile>(std::move(file), name, identity);
}

std::unique_ptr<OutputFile> WindowsFileSystem::StandardOutput(const FileIdentity& keep) {
  FileIdentity identity;
  if (DiskFileIdentity(::GetStdHandle(STD_OUTPUT_HANDLE), identity) && identity == keep) {
    throw RunFailure(OutputIsSceneryFailure(kStandardOutputName));
  }
  return std::make_unique<StandardOutputFile>();
}

// ---------------------------------------------------------------------------------------------
// Clock

ClockReading WindowsClock::Now() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return {now.wYear,
          now.wMonth,
          now.wDay,
          now.wHour,
          now.wMinute,
          now.wSecond,
          now.wMilliseconds / kMillisecondsPerHundredth};
}

}  // namespace terravex
