// The parts of a path as the system reads them: on Windows both '\' and '/' end a folder, and a
// drive prefix ("C:") is no folder of its own; elsewhere only '/' separates.
#pragma once

#include <cstddef>
#include <string_view>

namespace terravex {

#ifdef _WIN32
inline constexpr std::string_view kFolderSeparators = "\\/";
inline constexpr char kFolderSeparator = '\\';  // the one a joined path gets
#else
inline constexpr std::string_view kFolderSeparators = "/";
inline constexpr char kFolderSeparator = '/';
#endif

inline bool IsFolderSeparator(char c) {
  return kFolderSeparators.find(c) != std::string_view::npos;
}

// The bytes of a drive prefix at the start of the path: "C:" on Windows, none elsewhere.
inline std::size_t DrivePrefixLength(std::string_view path) {
#ifdef _WIN32
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') return 2;
#endif
  static_cast<void>(path);
  return 0;
}

// The start of the path's last part: after its last separator, or after its drive prefix.
inline std::size_t LastPartStart(std::string_view path) {
  std::size_t separator = path.find_last_of(kFolderSeparators);
  return separator == std::string_view::npos ? DrivePrefixLength(path) : separator + 1;
}

}  // namespace terravex
