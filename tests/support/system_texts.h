// The system's own texts that end the tool's messages of failed operations, as the platform
// the tests run on words them, and what a test needs to know of that platform.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/system.h"
#else
#include <cerrno>
#include <cstring>
#endif

namespace terravex::testkit {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
// The C++ library of the Windows build makes no symbolic links, and wine's system has none of
// its own; the hard-link tests show the same refusal there.
inline constexpr const char* kNoSymbolicLinks =
    "symbolic links cannot be made by the Windows build's C++ library";
// clang-format off
inline std::string NoSuchFolderText() { return WindowsErrorText(ERROR_PATH_NOT_FOUND); }
inline std::string FolderAsFileText() { return WindowsErrorText(ERROR_ACCESS_DENIED); }
inline std::string InvalidNameText() { return WindowsErrorText(ERROR_INVALID_NAME); }
// clang-format on
#else
inline constexpr bool kOnWindows = false;
inline constexpr const char* kNoSymbolicLinks = "";
// clang-format off
inline std::string NoSuchFolderText() { return std::strerror(ENOENT); }
inline std::string FolderAsFileText() { return std::strerror(EISDIR); }
inline std::string InvalidNameText() { return std::strerror(EINVAL); }
// clang-format on
#endif

}  // namespace terravex::testkit
