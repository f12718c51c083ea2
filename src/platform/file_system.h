// The file system as the tool uses it: scenery files opened read-only, output files that are
// never emptied before every name is checked, the current folder, and the wording of failures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_access_file.h"
#include "text/byte_sink.h"

namespace terravex {

// Identifies a file independently of the name it was reached by (links followed).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Where a name puts its file, whether or not it is there yet: its folder (links followed) and
// its last part as the system compares names. Two names of one place lead to one file.
struct FilePlace {
  FileIdentity folder;
  std::string last_part;
  auto operator<=>(const FilePlace&) const = default;
};

// An opened output file, left as it was until Empty so that nothing is lost before every name
// is checked; Write (ByteSink), Empty and Close throw RunFailure naming the system's error.
class OutputFile : public ByteSink {
 public:
  // The file it is (links followed), a device or a pipe included where the system tells them
  // apart; none where it cannot.
  virtual std::optional<FileIdentity> identity() const = 0;
  // This opening created the file: there was none of that name before.
  virtual bool created() const = 0;
  // Holds the file against every other run until it is closed; a file that another run holds
  // is refused (RunFailure "NAME is being written by another run"). Only regular files are held.
  virtual void Lock() = 0;
  // Closes a file this opening created and removes it again (after a failure, before anything
  // was written); a file that was there before is only closed.
  virtual void CloseAndRemoveIfCreated() = 0;
  // Empties what a regular file held before; a device or a pipe is left as it is.
  virtual void Empty() = 0;
  virtual void Close() = 0;
};

struct DirectoryEntry {
  std::string name;
  bool is_directory = false;
};

// What opening a scenery name found.
struct SceneryOpening {
  std::unique_ptr<RandomAccessFile> file;  // null: no regular file of that name
  FileIdentity identity;
};

// A file written under a temporary name beside its own and put in its place by Commit; until
// then the name keeps what it held (or stays free), and an uncommitted file is removed.
// Write (ByteSink) and Commit throw RunFailure naming the system's error.
class ReplacementFile : public ByteSink {
 public:
  virtual void Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The absolute path of the current directory.
  virtual std::string CurrentDirectory() = 0;
  // Every entry of the current directory, in the order the file system gives them.
  virtual std::vector<DirectoryEntry> ListCurrentDirectory() = 0;
  // Free bytes on the current directory's drive.
  virtual std::uint64_t FreeBytes() = 0;

  // Opens a scenery file read-only, or else its folder's first entry (name order) matching it in
  // any letter case. No regular file: a null file; a missing folder part or other failure throws.
  virtual SceneryOpening OpenScenery(const std::string& name) = 0;

  // Opens an output file, created if missing, without emptying it; RunFailure for a name that
  // leads to `keep`, so that a link from the listing's name cannot empty the user's scenery.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                                   const FileIdentity& keep) = 0;

  // Standard output as an output file, for a listing sent there; refused (RunFailure) when it
  // leads to the file `keep`. Closing it leaves standard output open for the next listing.
  virtual std::unique_ptr<OutputFile> StandardOutput(const FileIdentity& keep) = 0;
  // The file standard output leads to; none where it cannot be told, and none for a device
  // (a terminal, the null device), which every output may share.
  virtual std::optional<FileIdentity> StandardOutputIdentity() = 0;
  // The file behind standard input, on the same terms.
  virtual std::optional<FileIdentity> StandardInputIdentity() = 0;
  // The file standard error leads to, on the same terms.
  virtual std::optional<FileIdentity> StandardErrorIdentity() = 0;

  // The file a name leads to (links followed), without opening it for writing; none when the
  // name leads nowhere.
  virtual std::optional<FileIdentity> Identify(const std::string& name) = 0;
  // Creates a folder; one that is there already is kept. Throws RunFailure when it cannot be
  // made (its parent missing, say).
  virtual void CreateFolder(const std::string& name) = 0;

  // Standard input read whole into a temporary file without a name, so that it decodes with a
  // known length and nothing is left whatever ends the run. RunFailure for a terminal, input
  // longer than `most_bytes`, or a failed read or write.
  virtual SceneryOpening ReadStandardInput(std::int64_t most_bytes) = 0;

  // Opens a file read whole by a run that writes another from it (a --rebuild's records, a
  // --patch's original and listing), as OpenScenery does, and holds it shared: refused
  // (RunFailure "NAME is being written by another run") while a run writes it.
  virtual SceneryOpening OpenInput(const std::string& name) = 0;

  // A file that takes the place of `name` once it is complete (see ReplacementFile). A link is
  // followed and the file it ends at replaced, keeping its mode, and held against other runs
  // until then; a name that leads to no file yet is held by an empty file, removed again when
  // the replacement is withdrawn. Throws RunFailure before anything is written for a name that
  // leads to no regular file, to a file with other hard links or to a file another run holds, or
  // when the temporary file cannot be created beside it.
  virtual std::unique_ptr<ReplacementFile> CreateReplacement(const std::string& name) = 0;
};

// The place of a name (see FilePlace); none when its folder leads nowhere or the name ends in
// a folder.
std::optional<FilePlace> PlaceOf(FileSystem& file_system, std::string_view name);

// "<what> <name>: <reason>", the wording of every failed file operation.
std::string FileFailure(std::string_view what, std::string_view name, std::string_view reason);
// The same with the C library's text for an errno value as the reason.
std::string FileFailure(std::string_view what, std::string_view name, int error_number);

// The message that refuses an output name leading to the scenery file.
std::string OutputIsSceneryFailure(std::string_view name);
// Who holds a file that a run cannot lock for itself: a run writing it, or runs that only read
// it (as --rebuild and --patch hold what they read).
enum class HeldBy : std::uint8_t { Writer, Readers };
// The message that refuses an output another run holds: "NAME is being written by another run",
// or "NAME is being read by another run".
std::string OutputIsLockedFailure(std::string_view name, HeldBy held_by = HeldBy::Writer);
// The messages that refuse to replace a device, a pipe, a socket or a folder, and a file with
// other hard links.
std::string ReplacedIsNoRegularFileFailure(std::string_view name);
std::string ReplacedHasHardLinksFailure(std::string_view name);

// Names that differ only in ASCII letter case lead to one file on this system.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

// The file name that stands for standard output where an output file is named.
inline constexpr std::string_view kStandardOutputFile = "-";
// The name of standard output in messages.
inline constexpr std::string_view kStandardOutputName = "standard output";
// Standard error's file in messages, as an output that leads there is refused.
inline constexpr std::string_view kStandardErrorFileName = "standard error's file";
// The name of standard input in messages.
inline constexpr std::string_view kStandardInputName = "standard input";
// The reasons a read of standard input as a scenery file is refused.
inline constexpr std::string_view kStandardInputIsATerminal =
    "it is a terminal; pipe the scenery file in, as in: cat lake.scn | terravex -";
inline constexpr std::string_view kStandardInputIsClosed =
    "it is closed; pipe the scenery file in, as in: cat lake.scn | terravex -";
std::string StandardInputTooLong(std::int64_t most_bytes);
// The name of the current directory in messages.
inline constexpr std::string_view kCurrentFolderName = "the current folder";

// Of the names equal to `wanted` without regard to ASCII letter case, the first in byte order;
// empty when there is none.
std::string FirstNameIgnoringCase(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace terravex
