// The file system on Windows: scenery and output files, devices and the current folder.
#include <windows.h>

#include "platform/path_parts.h"
#include "platform/run_failure.h"
#include "platform/windows/system.h"
#include "platform/windows/win32.h"

namespace terravex {
namespace {

// The prefix of the full path of a device (\\.\NUL, \\.\COM1).
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// A name for the system: refused (RunFailure) when it holds a zero byte, which would cut it.
std::wstring SystemName(std::string_view what, const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    throw RunFailure(FileFailure(what, name, WindowsErrorText(ERROR_INVALID_NAME)));
  }
  return WideFromUtf8(name);
}

// A last part with * or ? is a wildcard that matched nothing (the arguments expand those that
// match): no file has such a name, so it is not found, as it would be on POSIX systems.
bool HoldsWildcard(std::string_view name) {
  return name.substr(LastPartStart(name)).find_first_of("*?") != std::string_view::npos;
}

bool StartsWithTwoSeparators(std::wstring_view name) {
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return name.size() >= 2 && separator(name[0]) && separator(name[1]);
}

// A reserved name (NUL, CON, COM1, LPT1 ..., any extension, any folder) leads to a device
// (\\.\NAME); it is told before opening, since opening some devices fails (CON without a
// console) or waits. A name typed as \\... is opened and judged by what it leads to.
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
  WindowsOutputFile(UniqueHandle file, std::string name, std::optional<FileIdentity> identity,
                    bool created)
      : file_(std::move(file)), name_(std::move(name)), identity_(identity), created_(created) {}

  std::optional<FileIdentity> identity() const override { return identity_; }
  bool created() const override { return created_; }

  // The whole file, as far as it may ever grow, is held against other runs.
  void Lock() override {
    if (!identity_) return;  // a device
    LockAgainstOtherRuns(file_.get(), name_);
  }

  void CloseAndRemoveIfCreated() override {
    if (file_) ::CloseHandle(file_.release());
    if (created_) ::DeleteFileW(WideFromUtf8(name_).c_str());
  }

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
  bool created_;
};

// The identity of an open disk file; false for a device or a pipe, which have none.
bool DiskFileIdentity(HANDLE file, FileIdentity& identity);

std::optional<FileIdentity> StandardOutputFileIdentity() {
  FileIdentity identity;
  if (!DiskFileIdentity(::GetStdHandle(STD_OUTPUT_HANDLE), identity)) return std::nullopt;
  return identity;
}

// A listing sent to standard output gets its bytes as they are, but for a console, which shows
// them in its code page and is shown no control byte (the terminal rule of a one-byte set).
class StandardOutputFile : public OutputFile {
 public:
  StandardOutputFile() : console_(IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE))) {}
  std::optional<FileIdentity> identity() const override { return StandardOutputFileIdentity(); }
  bool created() const override { return false; }
  void Lock() override {}
  void CloseAndRemoveIfCreated() override {}
  void Empty() override {}
  void Write(const char* data, std::size_t size) override {
    std::string_view bytes(data, size);
    std::string shown;
    if (console_) {
      shown_.Show(bytes, shown);
      bytes = shown;
    }
    if (!WriteStandardOutput(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size())) {
      throw RunFailure(FileFailure("Cannot write", kStandardOutputName, LastErrorText()));
    }
  }
  void Close() override {}

 private:
  bool console_;
  TerminalText shown_{ShownBytes::EightBitTerminal};
};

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

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::unique_ptr<RandomAccessFile> SceneryFileOn(UniqueHandle file, std::string name) {
  return std::make_unique<WindowsSceneryFile>(std::move(file), std::move(name));
}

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
  return OpenReadOnly(name, false);
}

SceneryOpening WindowsFileSystem::OpenInput(const std::string& name) {
  return OpenReadOnly(name, true);
}

SceneryOpening WindowsFileSystem::OpenReadOnly(const std::string& name, bool held) {
  std::wstring wide = SystemName("Cannot open", name);
  SceneryOpening opening;
  if (IsReservedDeviceName(wide) || HoldsWildcard(name)) return opening;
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
  if (held) {
    // Shared: refused only while a run holds the file for writing.
    OVERLAPPED from_the_start{};
    if (!::LockFileEx(opened, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from_the_start) &&
        ::GetLastError() == ERROR_LOCK_VIOLATION) {
      throw RunFailure(OutputIsLockedFailure(name));
    }
  }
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
  // OPEN_ALWAYS tells an existing file by this error code on success.
  bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  UniqueHandle file(opened);
  std::optional<FileIdentity> identity = OpenedIdentity(opened, "Cannot create", name);
  if (identity == keep) throw RunFailure(OutputIsSceneryFailure(name));  // a device has none
  return std::make_unique<WindowsOutputFile>(std::move(file), name, identity,
                                             created && identity.has_value());
}

std::unique_ptr<OutputFile> WindowsFileSystem::StandardOutput(const FileIdentity& keep) {
  if (StandardOutputFileIdentity() == keep) {
    throw RunFailure(OutputIsSceneryFailure(kStandardOutputName));
  }
  return std::make_unique<StandardOutputFile>();
}

std::optional<FileIdentity> WindowsFileSystem::StandardOutputIdentity() {
  return StandardOutputFileIdentity();
}

std::optional<FileIdentity> WindowsFileSystem::StandardInputIdentity() {
  FileIdentity identity;
  if (!DiskFileIdentity(::GetStdHandle(STD_INPUT_HANDLE), identity)) return std::nullopt;
  return identity;
}

std::optional<FileIdentity> WindowsFileSystem::StandardErrorIdentity() {
  FileIdentity identity;
  if (!DiskFileIdentity(::GetStdHandle(STD_ERROR_HANDLE), identity)) return std::nullopt;
  return identity;
}

std::optional<FileIdentity> WindowsFileSystem::Identify(const std::string& name) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  std::wstring wide = WideFromUtf8(name);
  if (IsReservedDeviceName(wide)) return std::nullopt;
  // No access asked: the file is only asked what it is, even one another program holds.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = ::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  UniqueHandle file(opened);
  FileIdentity identity;
  if (!DiskFileIdentity(opened, identity)) return std::nullopt;
  return identity;
}

void WindowsFileSystem::CreateFolder(const std::string& name) {
  std::wstring wide = SystemName("Cannot create", name);
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return;
  DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsFolder(wide)) return;
  throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(error)));
}

}  // namespace terravex
