// A file that takes the place of its name only when complete, on Windows: written under a
// temporary name in the same folder and moved over the name when it is closed.
#include <windows.h>

#include <string>

#include "platform/run_failure.h"
#include "platform/windows/system.h"
#include "platform/windows/win32.h"

namespace terravex {
namespace {

constexpr wchar_t kTemporaryPrefix[] = L"tvx";

// The file `name` leads to, opened to be held until it is replaced; none when there is none.
// Refused when it is no disk file, a folder or a file with other hard links, or another run
// holds it.
UniqueHandle HoldReplaced(const std::string& name) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = ::CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return UniqueHandle();
    throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(error)));
  }
  UniqueHandle file(opened);
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(opened) != FILE_TYPE_DISK || !::GetFileInformationByHandle(opened, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw RunFailure(ReplacedIsNoRegularFileFailure(name));
  }
  if (info.nNumberOfLinks > 1) throw RunFailure(ReplacedHasHardLinksFailure(name));
  OVERLAPPED from_the_start{};
  if (!::LockFileEx(opened, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &from_the_start) &&
      ::GetLastError() == ERROR_LOCK_VIOLATION) {
    throw RunFailure(OutputIsLockedFailure(name));
  }
  return file;
}

class WindowsReplacementFile : public ReplacementFile {
 public:
  WindowsReplacementFile(UniqueHandle file, UniqueHandle replaced, std::wstring temporary,
                         std::string name)
      : file_(std::move(file)),
        replaced_(std::move(replaced)),
        temporary_(std::move(temporary)),
        name_(std::move(name)) {}
  ~WindowsReplacementFile() override {
    if (committed_) return;
    file_.reset();
    ::DeleteFileW(temporary_.c_str());
  }
  WindowsReplacementFile(const WindowsReplacementFile&) = delete;
  WindowsReplacementFile& operator=(const WindowsReplacementFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    if (!WriteAll(file_.get(), data, size)) {
      throw RunFailure(FileFailure("Cannot write", name_, LastErrorText()));
    }
  }

  void Commit() override {
    if (!::CloseHandle(file_.release())) {
      throw RunFailure(FileFailure("Cannot write", name_, LastErrorText()));
    }
    replaced_.reset();  // a file held open is not replaced
    if (!::MoveFileExW(temporary_.c_str(), WideFromUtf8(name_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw RunFailure(FileFailure("Cannot create", name_, LastErrorText()));
    }
    committed_ = true;
  }

 private:
  UniqueHandle file_;
  UniqueHandle replaced_;  // the file replaced, held until the move
  std::wstring temporary_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> WindowsFileSystem::CreateReplacement(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(ERROR_INVALID_NAME)));
  }
  UniqueHandle replaced = HoldReplaced(name);
  // Beside the name, so that the move stays on one volume.
  std::size_t separator = name.find_last_of("/\\");
  std::string folder = separator == std::string::npos ? "." : name.substr(0, separator + 1);
  std::wstring temporary(MAX_PATH, L'\0');
  if (::GetTempFileNameW(WideFromUtf8(folder).c_str(), kTemporaryPrefix, 0, temporary.data()) ==
      0) {
    throw RunFailure(FileFailure("Cannot create", name, LastErrorText()));
  }
  temporary.resize(temporary.find(L'\0'));
  HANDLE opened = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    std::string reason = LastErrorText();
    ::DeleteFileW(temporary.c_str());
    throw RunFailure(FileFailure("Cannot create", name, reason));
  }
  return std::make_unique<WindowsReplacementFile>(UniqueHandle(opened), std::move(replaced),
                                                  std::move(temporary), name);
}

}  // namespace terravex
