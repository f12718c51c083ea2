// Symbolic links made and read as a user's system does it. Under wine, whose own calls make
// none, the host system's ln and readlink do it: wine then follows such a link as Windows
// follows its own, and a program sees no other sign of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace terravex::testkit {

// Makes `link`, a symbolic link to `target` (a name relative to the link's folder, with `/`
// between folders, or absolute). False when the system makes no symbolic links.
bool MakeSymbolicLink(const std::string& target, const std::filesystem::path& link);

// Removes these links, names relative to `folder`. Under wine a link to no file cannot be seen
// or removed by a Windows program, so a test removes its links this way before its folder.
void RemoveSymbolicLinks(const std::filesystem::path& folder,
                         const std::vector<std::string>& names);

// The target a symbolic link names, as it was made; none when `path` is no symbolic link.
std::optional<std::string> SymbolicLinkTarget(const std::filesystem::path& path);

}  // namespace terravex::testkit
