/*
 * Looks for a command or file that a test needs and, when it is absent, words the message that
 * says what to install. A command is sought folder by folder along the search path, while a path
 * from / need only exist. The package list is searched only after that lookup fails. The
 * one-argument overload passes PATH and the list from disk to the other, which works on its
 * arguments and the file system alone.
 */
#include "support/needed_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace terravex::testkit {
namespace {

namespace fs = std::filesystem;

constexpr char kPathSeparator = ':';

bool IsProgram(const fs::path& candidate) {
  // With the error code, a candidate that does not exist gives false instead of an exception.
  std::error_code error;
  fs::file_status status = fs::status(candidate, error);
  if (error || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kAnyExecute =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & kAnyExecute) != fs::perms::none;
}

bool OnSearchPath(std::string_view name, std::string_view search_path) {
  std::size_t start = 0;
  // For "/a:/b", start goes 0, 3, 6 and the loop ends past size 5.
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(kPathSeparator, start);
    if (end == std::string_view::npos) end = search_path.size();
    std::string_view folder = search_path.substr(start, end - start);
    if (!folder.empty() && IsProgram(fs::path(folder) / name)) return true;
    start = end + 1;
  }
  return false;
}

// The package of the row whose present-when column is `needed`, if a row names it.
std::optional<std::string> PackageFor(std::string_view needed, std::string_view package_list) {
  std::istringstream rows{std::string(package_list)};
  std::string row;
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    std::string groups, package, present_when;
    // Rows with fewer than three fields are skipped, as are those starting with #.
    if (!(fields >> groups >> package >> present_when) || groups.front() == '#') continue;
    if (present_when == needed) return package;
  }
  return std::nullopt;
}

std::string ReadPackageList() {
  std::ifstream in(TERRAVEX_PACKAGE_LIST, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<std::string> MissingProgram(std::string_view needed, std::string_view search_path,
                                          std::string_view package_list) {
  bool there =
      needed.starts_with('/') ? fs::exists(fs::path(needed)) : OnSearchPath(needed, search_path);
  if (there) return std::nullopt;
  std::string message = std::string(needed) + " is needed for this test ";
  if (std::optional<std::string> package = PackageFor(needed, package_list)) {
    return message + "(Debian package " + *package + ")";
  }
  return message + "(and no row of " TERRAVEX_PACKAGE_LIST " names it)";
}

std::optional<std::string> MissingProgram(std::string_view needed) {
  const char* search_path = std::getenv("PATH");
  // A string_view cannot be made from a null pointer, so an unset PATH becomes an empty one, where
  // no command is found.
  return MissingProgram(needed, search_path != nullptr ? search_path : "", ReadPackageList());
}

}  // namespace terravex::testkit
