// Standard input as a scenery file on Windows: copied whole into a temporary file that the
// system deletes when its handle is closed, the end of the process included.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/run_failure.h"
#include "platform/windows/system.h"
#include "platform/windows/win32.h"

namespace terravex {
namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr wchar_t kTemporaryPrefix[] = L"tvx";

// A new temporary file, deleted when its handle is closed; throws RunFailure when none can be
// made.
UniqueHandle CreateTemporaryFile() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > folder.size()) {
    throw RunFailure(FileFailure("Cannot create", "a temporary file", LastErrorText()));
  }
  folder.resize(length);
  std::wstring name(MAX_PATH, L'\0');
  if (::GetTempFileNameW(folder.c_str(), kTemporaryPrefix, 0, name.data()) == 0) {
    throw RunFailure(
        FileFailure("Cannot create a temporary file in", Utf8FromWide(folder), LastErrorText()));
  }
  HANDLE opened =
      ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    std::string reason = LastErrorText();
    ::DeleteFileW(name.c_str());
    throw RunFailure(
        FileFailure("Cannot create a temporary file in", Utf8FromWide(folder), reason));
  }
  return UniqueHandle(opened);
}

}  // namespace

SceneryOpening WindowsFileSystem::ReadStandardInput(std::int64_t most_bytes) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  // A run started without standard input has no handle for it.
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    throw RunFailure(FileFailure("Cannot read", kStandardInputName, kStandardInputIsClosed));
  }
  if (::GetFileType(input) == FILE_TYPE_CHAR) {
    throw RunFailure(FileFailure("Cannot read", kStandardInputName, kStandardInputIsATerminal));
  }
  UniqueHandle copy = CreateTemporaryFile();
  std::vector<char> block(kCopyBlock);
  std::int64_t copied = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(input, block.data(), CallSize(block.size()), &got, nullptr)) {
      // The writer of a pipe has closed it: the end of the input.
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      throw RunFailure(FileFailure("Cannot read", kStandardInputName, LastErrorText()));
    }
    if (got == 0) break;
    copied += got;
    if (copied > most_bytes) {
      throw RunFailure(
          FileFailure("Cannot read", kStandardInputName, StandardInputTooLong(most_bytes)));
    }
    if (!WriteAll(copy.get(), block.data(), got)) {
      throw RunFailure(FileFailure("Cannot write", "a temporary file", LastErrorText()));
    }
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(copy.get(), &info)) {
    throw RunFailure(FileFailure("Cannot read", "a temporary file", LastErrorText()));
  }
  SceneryOpening opening;
  opening.identity = IdentityOf(info);
  opening.file = SceneryFileOn(std::move(copy), std::string(kStandardInputName));
  return opening;
}

}  // namespace terravex
