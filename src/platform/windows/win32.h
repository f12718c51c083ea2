// What the Windows parts of the platform share: owned handles, whole writes, the system's error
// texts and the conversions between the program's UTF-8 and the system's UTF-16.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/windows/system.h"

namespace terravex {

// The most characters or bytes handed to one system call; far below the DWORD limit.
inline constexpr std::size_t kMostPerCall = 1 << 20;

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
struct FindCloser {
  void operator()(HANDLE handle) const { ::FindClose(handle); }
};
// Only valid handles are kept in these: CreateFileW and FindFirstFileExW are checked first.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;
using FindHandle = std::unique_ptr<void, FindCloser>;

inline DWORD CallSize(std::size_t size) {
  return static_cast<DWORD>(std::min(size, kMostPerCall));
}

// The system's text for the last error of this thread.
std::string LastErrorText();

// True when the handle is a console, which shows characters; false for a file or a pipe.
bool IsConsole(HANDLE handle);

// Writes all bytes to a handle; false with the error in GetLastError on failure.
bool WriteAll(HANDLE handle, const char* data, std::size_t size);

// The volume and the file's index on it: the same for every name of the file (hard links,
// symbolic links).
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);

// A scenery file read with positioned reads from an open handle; `name` is the name its failures
// show.
std::unique_ptr<RandomAccessFile> SceneryFileOn(UniqueHandle file, std::string name);

// Holds the whole file against other runs with an exclusive lock; when another run holds it,
// a RunFailure that says whether that run writes it or only reads it. A file system without
// locks leaves the file unheld rather than refusing it.
void LockAgainstOtherRuns(HANDLE file, const std::string& name);

// WriteAll to standard output, where a pipe whose reader has gone ends the run quietly:
// Interruption with StopCause::ClosedPipe.
bool WriteStandardOutput(HANDLE output, const char* data, std::size_t size);

}  // namespace terravex
