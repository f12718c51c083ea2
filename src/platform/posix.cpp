#include "platform/posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/line_editor.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr std::string_view kAnsiClearScreen = "\x1b[H\x1b[2J";
constexpr long kNanosecondsPerHundredth = 10'000'000;
constexpr int kFirstYear = 1900;  // struct tm counts years from here
constexpr mode_t kNewFileMode = 0666;

// Writes all bytes to a descriptor, retrying after signals; false with errno set on failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A name with a zero byte would be cut short by the system; it is refused instead.
void RefuseZeroByte(std::string_view what, const std::string& name) {
  if (name.find('\0') != std::string::npos) throw RunFailure(FileFailure(what, name, EINVAL));
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Opens without blocking (a FIFO would otherwise wait for a writer or reader), then goes back
// to blocking reads and writes.
int OpenNonBlocking(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return fd;
}

class PosixSceneryFile : public RandomAccessFile {
 public:
  PosixSceneryFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixSceneryFile() override { ::close(fd_); }
  PosixSceneryFile(const PosixSceneryFile&) = delete;
  PosixSceneryFile& operator=(const PosixSceneryFile&) = delete;

  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t got = ::pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw RunFailure(FileFailure("Cannot read", name_, errno));
      }
      if (got == 0) break;  // end of file
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  std::int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw RunFailure(FileFailure("Cannot read", name_, errno));
    return static_cast<std::int64_t>(st.st_size);
  }

 private:
  int fd_;
  std::string name_;
};

// Writes to a descriptor it owns and closes.
class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    if (fd_ < 0) throw RunFailure(FileFailure("Cannot write", name_, EBADF));
    if (!WriteAll(fd_, data, size)) throw RunFailure(FileFailure("Cannot write", name_, errno));
  }

  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      throw RunFailure(FileFailure("Cannot close", name_, errno));
    }
  }

 private:
  int fd_;
  std::string name_;
};

// Standard output: written to, never closed.
class StandardOutputFile : public OutputFile {
 public:
  void Write(const char* data, std::size_t size) override {
    if (!WriteAll(STDOUT_FILENO, data, size)) {
      throw RunFailure(FileFailure("Cannot write", kStandardOutputName, errno));
    }
  }
  void Close() override {}
};

// Splits "folder/name" into its folder ("." when there is none) and its last part.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The names in a folder; throws when the folder cannot be read.
std::vector<std::string> FolderNames(const std::string& folder, std::string_view what,
                                     const std::string& name_for_message) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw RunFailure(FileFailure(what, name_for_message, errno));
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  int error = errno;
  ::closedir(dir);
  if (error != 0) throw RunFailure(FileFailure(what, name_for_message, error));
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Console

PosixConsole::PosixConsole()
    : input_is_terminal_(::isatty(STDIN_FILENO) == 1),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
      error_is_terminal_(::isatty(STDERR_FILENO) == 1) {
  if (input_is_terminal_ && output_is_terminal_) editor_ = MakeTerminalLineEditor();
}

PosixConsole::~PosixConsole() {
  try {
    ShowPrompt();
  } catch (const RunFailure&) {
    // The run has ended; nothing more can be shown.
  }
}

void PosixConsole::WriteOut(const char* data, std::size_t size) {
  if (!WriteAll(STDOUT_FILENO, data, size)) {
    throw RunFailure(std::string("Cannot write to the console: ") + std::strerror(errno));
  }
}

void PosixConsole::ShowPrompt() {
  if (prompt_.empty()) return;
  std::string open_line;
  open_line.swap(prompt_);
  WriteOut(open_line.data(), open_line.size());
}

void PosixConsole::Write(const char* data, std::size_t size) {
  if (editor_ == nullptr) {
    WriteOut(data, size);
    return;
  }
  // Whole lines are shown at once; an open line after them is held back until it is ended or
  // becomes a prompt.
  std::string_view bytes(data, size);
  std::size_t line_end = bytes.rfind('\n');
  if (line_end != std::string_view::npos) {
    ShowPrompt();
    WriteOut(data, line_end + 1);
    bytes.remove_prefix(line_end + 1);
  }
  prompt_.append(bytes);
}

bool PosixConsole::ReadAnswer(std::string& answer) {
  if (editor_ != nullptr) {
    std::string prompt = std::move(prompt_);
    prompt_.clear();
    return editor_->ReadLine(prompt, answer);
  }
  bool got = lines_.Next(answer, [](char* buffer, std::size_t size) {
    for (;;) {
      ssize_t read = ::read(STDIN_FILENO, buffer, size);
      if (read >= 0) return static_cast<std::size_t>(read);
      if (errno != EINTR) {
        throw RunFailure(std::string("Cannot read the console: ") + std::strerror(errno));
      }
    }
  });
  if (got && !input_is_terminal_) {
    Write(answer.data(), answer.size());
    Write("\n", 1);
  }
  return got;
}

void PosixConsole::ClearScreen() {
  if (output_is_terminal_) Write(kAnsiClearScreen.data(), kAnsiClearScreen.size());
}

void PosixConsole::WriteError(std::string_view message) {
  if (editor_ != nullptr) {
    try {
      ShowPrompt();  // what stands before the message on screen
    } catch (const RunFailure&) {
      // The message is shown on standard error all the same.
    }
  }
  std::string line(message);
  line += '\n';
  WriteErrorBytes(line);
}

void PosixConsole::WriteErrorBytes(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes.data(), bytes.size());  // nothing more can be done if it fails
}

int PosixConsole::ErrorWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kWidth;
}

// ---------------------------------------------------------------------------------------------
// File system

std::string PosixFileSystem::CurrentDirectory() {
  std::string path(256, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) {
      throw RunFailure(FileFailure("Cannot read", "the current folder", errno));
    }
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

std::vector<DirectoryEntry> PosixFileSystem::ListCurrentDirectory() {
  std::vector<DirectoryEntry> entries;
  for (std::string& name : FolderNames(".", "Cannot read", "the current folder")) {
    if (name == "." || name == "..") continue;
    struct stat st;
    // A link to a folder is shown as a folder, as the names it leads to would be.
    bool is_directory = ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({std::move(name), is_directory});
  }
  return entries;
}

std::uint64_t PosixFileSystem::FreeBytes() {
  struct statvfs fs;
  if (::statvfs(".", &fs) != 0) {
    throw RunFailure(FileFailure("Cannot read", "the current folder", errno));
  }
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

SceneryOpening PosixFileSystem::OpenScenery(const std::string& name) {
  RefuseZeroByte("Cannot open", name);
  SceneryOpening opening;
  std::string opened_name = name;  // after the case fallback, the name found
  int fd = OpenNonBlocking(name, O_RDONLY);
  if (fd < 0 && errno == ENOENT) {
    // Not there as typed: look for the same name in another letter case. A folder part that
    // does not exist fails here with the system's text.
    auto [folder, last] = SplitFolder(name);
    std::string match = FirstNameIgnoringCase(FolderNames(folder, "Cannot open", name), last);
    if (match.empty()) return opening;
    opened_name = folder == "." ? match : (folder == "/" ? "/" : folder + "/") + match;
    fd = OpenNonBlocking(opened_name, O_RDONLY);
    if (fd < 0 && errno == ENOENT) return opening;  // removed meanwhile
  }
  if (fd < 0) throw RunFailure(FileFailure("Cannot open", opened_name, errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    throw RunFailure(FileFailure("Cannot open", opened_name, error));
  }
  if (!S_ISREG(st.st_mode)) {  // a folder, a device or a pipe is no scenery file
    ::close(fd);
    return opening;
  }
  opening.identity = IdentityOf(st);
  opening.file = std::make_unique<PosixSceneryFile>(fd, opened_name);
  return opening;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateOutput(const std::string& name,
                                                          const FileIdentity& keep) {
  RefuseZeroByte("Cannot create", name);
  // Opened without truncating, so that a name leading to the scenery file is refused before a
  // single byte of it is lost.
  int fd = OpenNonBlocking(name, O_WRONLY | O_CREAT);
  if (fd < 0) throw RunFailure(FileFailure("Cannot create", name, errno));
  auto file = std::make_unique<PosixOutputFile>(fd, name);
  struct stat st;
  if (::fstat(fd, &st) != 0) throw RunFailure(FileFailure("Cannot create", name, errno));
  if (IdentityOf(st) == keep) {
    throw RunFailure(OutputIsSceneryFailure(name));
  }
  // Only a file with bytes is truncated: on some file systems a truncation, even of an empty
  // file, makes the closing of the file wait for the whole listing to be allocated on disk.
  if (S_ISREG(st.st_mode) && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    throw RunFailure(FileFailure("Cannot create", name, errno));
  }
  return file;
}

std::unique_ptr<OutputFile> PosixFileSystem::StandardOutput(const FileIdentity& keep) {
  struct stat st;
  if (::fstat(STDOUT_FILENO, &st) == 0 && IdentityOf(st) == keep) {
    throw RunFailure(OutputIsSceneryFailure(kStandardOutputName));
  }
  return std::make_unique<StandardOutputFile>();
}

// ---------------------------------------------------------------------------------------------
// Clock

ClockReading PosixClock::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_year + kFirstYear,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / kNanosecondsPerHundredth)};
}

}  // namespace terravex
