// The parts of the file system that every system shares: the wording of failures and the
// comparison of names without regard to letter case.
#include "platform/file_system.h"

#include <cstring>

#include "platform/path_parts.h"
#include "text/ascii.h"

namespace terravex {

// The folder is identified rather than the file, so a name whose file does not exist yet still
// gets a place. "out/a.txt" splits at 4 into "out/" and "a.txt".
std::optional<FilePlace> PlaceOf(FileSystem& file_system, std::string_view name) {
  std::size_t last = LastPartStart(name);
  std::string_view last_part = name.substr(last);
  // A name ending in a separator leaves an empty last part; like "." and "..", it names a folder,
  // not an entry within one.
  if (last_part.empty() || last_part == "." || last_part == "..") return std::nullopt;
  std::string folder(name.substr(0, last));
  // A bare name such as "a.txt" has no folder part and lies in the current folder.
  if (folder.empty()) folder = ".";
  std::optional<FileIdentity> folder_identity = file_system.Identify(folder);
  if (!folder_identity) return std::nullopt;
  std::string compared(last_part);
  if (kNamesIgnoreCase) compared = AsciiUpper(compared);
  return FilePlace{*folder_identity, std::move(compared)};
}

std::string FileFailure(std::string_view what, std::string_view name, std::string_view reason) {
  std::string message(what);
  message += ' ';
  message += name;
  message += ": ";
  message += reason;
  return message;
}

std::string FileFailure(std::string_view what, std::string_view name, int error_number) {
  // The text is copied into the message at once, since a later strerror call may overwrite its
  // buffer.
  return FileFailure(what, name, std::string_view(std::strerror(error_number)));
}

std::string OutputIsSceneryFailure(std::string_view name) {
  return "Cannot create " + std::string(name) + ": it leads to the scenery file";
}

std::string OutputIsLockedFailure(std::string_view name, HeldBy held_by) {
  // The parentheses are needed because + binds tighter than ?:.
  return std::string(name) + (held_by == HeldBy::Readers ? " is being read" : " is being written") +
         " by another run";
}

std::string ReplacedIsNoRegularFileFailure(std::string_view name) {
  return "Cannot create " + std::string(name) +
         ": it is a device, a pipe, a socket or a folder, not a regular file";
}

std::string ReplacedHasHardLinksFailure(std::string_view name) {
  return "Cannot create " + std::string(name) +
         ": it has other hard links, which replacing it would cut; write to a new name and copy "
         "the bytes over";
}

std::string StandardInputTooLong(std::int64_t most_bytes) {
  return "it is longer than " + std::to_string(most_bytes) + " bytes, the last position";
}

std::string FirstNameIgnoringCase(const std::vector<std::string>& names, std::string_view wanted) {
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    // Keeping the smallest match makes the result independent of the list's order: of "Lake.scn"
    // and "LAKE.scn" the second wins, as 'A' sorts before 'a'.
    if (EqualIgnoringCase(name, wanted) && (best == nullptr || name < *best)) best = &name;
  }
  // The pointer leads into the caller's list, so a copy is returned.
  return best ? *best : std::string();
}

}  // namespace terravex
