// A file that takes the place of its name only when complete, on Windows: written under a
// temporary name in the same folder and moved over the name when it is closed. The rules are
// those of POSIX: a link is followed and the file it ends at replaced; the replaced file's
// attributes (read-only, hidden ...) are kept; the file replaced is held against other runs
// until the move, and a name that leads to no file yet is held by an empty file created for
// it, withdrawn unless replaced; a temporary left by a killed run is removed. One rule differs:
// a link that leads to no file is refused, since the file is never made through a link.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/run_failure.h"
#include "platform/windows/system.h"
#include "platform/windows/win32.h"

namespace terravex {
namespace {

// ".NAME" + this + six random characters: the temporary's name, told apart from the user's.
constexpr std::wstring_view kTemporaryMark = L".terravex-";
constexpr std::size_t kTemporaryRandom = 6;
constexpr std::wstring_view kRandomLetters =
    L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names tried before the folder is judged unwritable (each taken name is another run's).
constexpr int kMostTries = 100;
// The attributes a replaced file keeps, as POSIX keeps the permission bits.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The full name of the file an open handle is, links followed; empty when the system cannot
// tell it.
std::wstring FinalName(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(length + 1);
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What is known of the file a name leads to before it is replaced, held open (and locked)
// until the move. One this run created to hold a name that led to no file is removed again
// unless the replacement took its place.
class HeldTarget {
 public:
  explicit HeldTarget(std::wstring target) : target_(std::move(target)) {}
  // The file moves with the hold: the one moved from withdraws nothing.
  HeldTarget(HeldTarget&& other) noexcept
      : file_(std::move(other.file_)),
        target_(std::move(other.target_)),
        attributes_(other.attributes_),
        created_(std::exchange(other.created_, std::nullopt)) {}
  HeldTarget& operator=(HeldTarget&&) = delete;
  ~HeldTarget() { Withdraw(); }

  // The name the new file takes: the file a link ends at.
  const std::wstring& target() const { return target_; }
  // The kept attributes of the file replaced.
  DWORD attributes() const { return attributes_; }
  // A file held open is not replaced: the hold ends just before the move.
  void CloseForMove() { file_.reset(); }
  // The replacement now has the name: nothing is left to withdraw.
  void Replaced() { created_.reset(); }

  void Hold(UniqueHandle file, DWORD attributes) {
    file_ = std::move(file);
    attributes_ = attributes;
    // Opened through any links, so its own name is the file they end at.
    if (std::wstring final_name = FinalName(file_.get()); !final_name.empty()) {
      target_ = std::move(final_name);
    }
  }
  void HoldCreated(UniqueHandle file, const FileIdentity& identity) {
    Hold(std::move(file), 0);
    created_ = identity;
  }

 private:
  // Removes the file this run created, while it is still the empty file under its name.
  void Withdraw() {
    if (!created_) return;
    HANDLE opened = ::CreateFileW(
        target_.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return;
    UniqueHandle named(opened);
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(named.get(), &info) && IdentityOf(info) == *created_ &&
        info.nFileSizeHigh == 0 && info.nFileSizeLow == 0) {
      // Removed when the last handle closes; the hold closes after this one.
      FILE_DISPOSITION_INFO gone{TRUE};
      ::SetFileInformationByHandle(named.get(), FileDispositionInfo, &gone, sizeof gone);
    }
  }

  UniqueHandle file_;  // held until the move; none once it is closed for it
  std::wstring target_;
  DWORD attributes_ = 0;
  std::optional<FileIdentity> created_;  // the empty file this run made, until replaced
};

// Tries of a name that is taken yet leads to no file, before it is judged a link to nowhere
// rather than a file another run made and withdrew in between.
constexpr int kMostHoldTries = 3;

// The message that refuses a link that leads to no file: the file it names would be made
// through the link, which is not done on Windows.
std::string LinkToNoFileFailure(const std::string& name) {
  return "Cannot create " + name +
         ": it is a link to a file that is not there, which is not followed on Windows; name "
         "that file instead";
}

// The file `name` leads to, opened and held until it is replaced. Refused when it is no disk
// file, a folder, a file with other hard links or a link to no file, or another run holds it.
// A name that leads to no file yet is held by an empty file created for it.
HeldTarget HoldReplaced(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  HeldTarget held(wide);
  for (int tries = 1;; ++tries) {
    HANDLE opened = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      UniqueHandle file(opened);
      BY_HANDLE_FILE_INFORMATION info;
      if (::GetFileType(opened) != FILE_TYPE_DISK || !::GetFileInformationByHandle(opened, &info) ||
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw RunFailure(ReplacedIsNoRegularFileFailure(name));
      }
      if (info.nNumberOfLinks > 1) throw RunFailure(ReplacedHasHardLinksFailure(name));
      LockAgainstOtherRuns(opened, name);
      held.Hold(std::move(file), info.dwFileAttributes & kKeptAttributes);
      return held;
    }
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(error)));
    }
    // No file yet: an empty one holds the name, so that a second run is refused as for a file
    // that was there. It is made under the name itself, never through a link.
    opened = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      UniqueHandle file(opened);
      BY_HANDLE_FILE_INFORMATION info;
      if (!::GetFileInformationByHandle(opened, &info)) {
        throw RunFailure(FileFailure("Cannot create", name, LastErrorText()));
      }
      // Locked first by a run that opened it meanwhile: that run holds it now, and keeps it.
      LockAgainstOtherRuns(opened, name);
      held.HoldCreated(std::move(file), IdentityOf(info));
      return held;
    }
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(error)));
    }
    // Taken, yet it led to no file: a link to nowhere, or a file another run has just made,
    // which the next try finds.
    if (tries == kMostHoldTries) throw RunFailure(LinkToNoFileFailure(name));
  }
}

// The folder part of a name, with its separator ("" when it has none).
std::wstring FolderPart(const std::wstring& name) {
  std::size_t separator = name.find_last_of(L"/\\");
  return separator == std::wstring::npos ? std::wstring() : name.substr(0, separator + 1);
}

// The first part of the temporary names of `target`: ".NAME.terravex-" in its folder.
std::wstring TemporaryStem(const std::wstring& target) {
  std::wstring folder = FolderPart(target);
  return folder + L"." + target.substr(folder.size()) + std::wstring(kTemporaryMark);
}

// Removes the temporaries of this naming pattern for `target` that no run has open: their run
// was killed before it could remove them (a run keeps its own open, unshared, until it ends).
void RemoveStaleTemporaries(const std::wstring& target) {
  const std::wstring stem = TemporaryStem(target);
  const std::wstring folder = FolderPart(target);
  const std::wstring first_part = stem.substr(folder.size());
  WIN32_FIND_DATAW found;
  HANDLE first = ::FindFirstFileExW((stem + L"*").c_str(), FindExInfoBasic, &found,
                                    FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) return;
  FindHandle search(first);
  do {
    std::wstring_view name = found.cFileName;
    if (!name.starts_with(first_part) || name.size() != first_part.size() + kTemporaryRandom ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    // Shared with no one: opened only when no run has it open, and gone when closed.
    HANDLE stale = ::CreateFileW((folder + std::wstring(name)).c_str(), DELETE, 0, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (stale != INVALID_HANDLE_VALUE) ::CloseHandle(stale);
  } while (::FindNextFileW(search.get(), &found));
}

// Six characters that differ between runs and between tries of one run.
std::wstring RandomPart(ULONGLONG& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  std::wstring part;
  ULONGLONG bits = state >> 16;
  for (std::size_t k = 0; k < kTemporaryRandom; ++k) {
    part += kRandomLetters[bits % kRandomLetters.size()];
    bits /= kRandomLetters.size();
  }
  return part;
}

// Creates the temporary beside `target`, open for writing and shared only for its own move:
// no other run can open it, so none takes it for stale while it is written.
UniqueHandle CreateTemporary(const std::wstring& target, const std::string& name,
                             std::wstring& temporary) {
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  ULONGLONG state = static_cast<ULONGLONG>(counter.QuadPart) ^
                    (static_cast<ULONGLONG>(::GetCurrentProcessId()) << 32);
  const std::wstring stem = TemporaryStem(target);
  for (int tries = 0; tries < kMostTries; ++tries) {
    temporary = stem + RandomPart(state);
    HANDLE opened = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened != INVALID_HANDLE_VALUE) return UniqueHandle(opened);
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(error)));
    }
  }
  throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(ERROR_FILE_EXISTS)));
}

class WindowsReplacementFile : public ReplacementFile {
 public:
  WindowsReplacementFile(UniqueHandle file, HeldTarget replaced, std::wstring temporary,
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
    if (!::FlushFileBuffers(file_.get())) {
      throw RunFailure(FileFailure("Cannot write", name_, LastErrorText()));
    }
    const DWORD attributes = replaced_.attributes();
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    const wchar_t* target = replaced_.target().c_str();
    replaced_.CloseForMove();
    // A read-only file refuses to be replaced; it is made writable for the move, as POSIX
    // replaces a file of any mode in a folder it may write.
    if (read_only) ::SetFileAttributesW(target, attributes & ~FILE_ATTRIBUTE_READONLY);
    // Moved while still open, so that no other run sees it closed and takes it for stale.
    if (!::MoveFileExW(temporary_.c_str(), target,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      std::string reason = LastErrorText();
      if (read_only) ::SetFileAttributesW(target, attributes);
      throw RunFailure(FileFailure("Cannot create", name_, reason));
    }
    replaced_.Replaced();
    committed_ = true;
    bool closed = ::CloseHandle(file_.release());
    std::string reason = closed ? std::string() : LastErrorText();
    if (attributes != 0) ::SetFileAttributesW(target, attributes);
    if (!closed) throw RunFailure(FileFailure("Cannot write", name_, reason));
  }

 private:
  UniqueHandle file_;
  HeldTarget replaced_;  // the file replaced, held until the move
  std::wstring temporary_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> WindowsFileSystem::CreateReplacement(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    throw RunFailure(FileFailure("Cannot create", name, WindowsErrorText(ERROR_INVALID_NAME)));
  }
  HeldTarget replaced = HoldReplaced(name);
  // Beside the file replaced, so that the move stays on one volume.
  RemoveStaleTemporaries(replaced.target());
  std::wstring temporary;
  UniqueHandle file = CreateTemporary(replaced.target(), name, temporary);
  return std::make_unique<WindowsReplacementFile>(std::move(file), std::move(replaced),
                                                  std::move(temporary), name);
}

}  // namespace terravex
