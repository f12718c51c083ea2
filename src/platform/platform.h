// The small layer over the operating system that a decode run needs: the console, the file
// system and the clock, as interfaces, so that a whole run can also be driven in memory
// (testing/memory_platform.h). The real implementations are in posix.h and windows.h; main picks
// the one of the system it was built for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/random_access_file.h"
#include "text/text_channel.h"

namespace terravex {

// The console: answers typed (or piped) in, bytes shown. It is the sink of the console channel,
// which does the buffering; Write and ReadAnswer throw RunFailure when the console fails.
class Console : public ByteSink {
 public:
  static constexpr int kWidth = 80;

  // Reads one answer line without its line end (LF or CR LF); false at the end of input. The
  // answer and a line end are on screen afterwards: typed on a terminal, echoed otherwise, so a
  // scripted transcript reads like a typed one.
  virtual bool ReadAnswer(std::string& answer) = 0;
  // Clears the screen when it is a terminal.
  virtual void ClearScreen() = 0;
  // Shows a message where the user sees it when the console itself has failed.
  virtual void WriteError(std::string_view message) = 0;
  // True when what is shown reaches a terminal, which acts on control bytes; false for a file
  // or a pipe, which keeps them.
  virtual bool OutputIsTerminal() const = 0;

  // Standard error as the command line uses it: bytes written as they are (a status line
  // redrawn in place), whether it is a terminal, and how wide that terminal is.
  virtual void WriteErrorBytes(std::string_view bytes) = 0;
  virtual bool ErrorIsTerminal() const = 0;
  virtual int ErrorWidth() = 0;
};

// Identifies a file independently of the name it was reached by (links followed).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An opened output file. It is not emptied when it is opened, so that nothing is lost before
// every name has been checked and the run is sure to write. Write (ByteSink), Empty and Close
// throw RunFailure naming the system's error.
class OutputFile : public ByteSink {
 public:
  // The regular file it is (links followed); none for a device or a pipe.
  virtual std::optional<FileIdentity> identity() const = 0;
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

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The absolute path of the current directory.
  virtual std::string CurrentDirectory() = 0;
  // Every entry of the current directory, in the order the file system gives them.
  virtual std::vector<DirectoryEntry> ListCurrentDirectory() = 0;
  // Free bytes on the current directory's drive.
  virtual std::uint64_t FreeBytes() = 0;

  // Opens a scenery file read-only. When the name does not exist as typed, the entry of its
  // folder whose name matches it without regard to letter case (first in name order) is opened
  // instead. A name that leads to no regular file gives a null file; a folder part of the name
  // that does not exist, or any other failure, throws RunFailure.
  virtual SceneryOpening OpenScenery(const std::string& name) = 0;

  // Opens an output file, created when it does not exist, without emptying it; refuses
  // (RunFailure) a name that leads to the file `keep`: a link from the listing's name to the
  // scenery file must not empty the user's scenery.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& name,
                                                   const FileIdentity& keep) = 0;

  // Standard output as an output file, for a listing sent there; refused (RunFailure) when it
  // leads to the file `keep`. Closing it leaves standard output open for the next listing.
  virtual std::unique_ptr<OutputFile> StandardOutput(const FileIdentity& keep) = 0;
};

// "<what> <name>: <reason>", the wording of every failed file operation.
std::string FileFailure(std::string_view what, std::string_view name, std::string_view reason);
// The same with the C library's text for an errno value as the reason.
std::string FileFailure(std::string_view what, std::string_view name, int error_number);

// The message that refuses an output name leading to the scenery file.
std::string OutputIsSceneryFailure(std::string_view name);

// Names that differ only in ASCII letter case lead to one file on this system.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

// The name of standard output in messages.
inline constexpr std::string_view kStandardOutputName = "standard output";
// The name of the current directory in messages.
inline constexpr std::string_view kCurrentFolderName = "the current folder";

// The openings of the messages when the console cannot be read or written; the reason follows.
inline constexpr std::string_view kConsoleReadFailure = "Cannot read the console: ";
inline constexpr std::string_view kConsoleWriteFailure = "Cannot write to the console: ";

// The opening of the message when the clock cannot be read; the reason follows.
inline constexpr std::string_view kClockFailure = "Cannot read the clock: ";

// Of the names equal to `wanted` without regard to ASCII letter case, the first in byte order;
// empty when there is none.
std::string FirstNameIgnoringCase(const std::vector<std::string>& names, std::string_view wanted);

// Upper case in ASCII; other bytes unchanged.
std::string AsciiUpper(std::string_view text);

}  // namespace terravex
