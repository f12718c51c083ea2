// The file system on POSIX: scenery files read with pread, output files, the current folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/posix/descriptors.h"
#include "platform/posix/system.h"
#include "platform/posix/terminal_streams.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewFolderMode = 0777;

// A folder opened for reading its names, closed when its owner goes.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// A name with a zero byte would be cut short by the system; it is refused instead.
void RefuseZeroByte(std::string_view what, const std::string& name) {
  if (name.find('\0') != std::string::npos) throw RunFailure(FileFailure(what, name, EINVAL));
}

// Opens without blocking (a FIFO would otherwise wait for a writer or reader), then goes back
// to blocking reads and writes. An empty descriptor with errno set on failure.
UniqueFd OpenNonBlocking(const std::string& name, int flags) {
  int opened;
  do {
    opened = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kNewFileMode);
  } while (opened < 0 && errno == EINTR);
  UniqueFd fd(opened);
  if (!fd) return fd;
  int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) < 0) {
    int error = errno;
    fd = UniqueFd();
    errno = error;
  }
  return fd;
}

class PosixSceneryFile : public RandomAccessFile {
 public:
  PosixSceneryFile(UniqueFd fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t got =
          ::pread(fd_.get(), buffer + done, size - done, static_cast<off_t>(offset + done));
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
    if (::fstat(fd_.get(), &st) != 0) throw RunFailure(FileFailure("Cannot read", name_, errno));
    return static_cast<std::int64_t>(st.st_size);
  }

 private:
  UniqueFd fd_;
  std::string name_;
};

// Writes to a descriptor it owns and closes.
class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(UniqueFd fd, std::string name, bool created)
      : fd_(std::move(fd)), name_(std::move(name)), created_(created) {}

  // Reads what the descriptor is; throws when it cannot be asked.
  void Examine() {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) {
      throw RunFailure(FileFailure("Cannot create", name_, errno));
    }
    identity_ = IdentityOf(st);
    regular_ = S_ISREG(st.st_mode);
  }
  std::optional<FileIdentity> identity() const override { return identity_; }
  bool created() const override { return created_; }

  // A file system without locks (some network ones) leaves the file unheld rather than
  // refusing to write it.
  void Lock() override {
    if (!regular_ || held_) return;
    if (!TryLock() && errno == EWOULDBLOCK) {
      throw RunFailure(OutputIsLockedFailure(name_, LockRefusedBy(fd_.get())));
    }
    held_ = true;
  }

  // Another run may have opened the new file between its creation and this run's lock, and
  // hold it now: only a file this run holds, still under its name, is removed.
  void CloseAndRemoveIfCreated() override {
    if (created_ && fd_ && (held_ || TryLock() || errno != EWOULDBLOCK) && StillNamed()) {
      ::unlink(name_.c_str());
    }
    if (fd_) ::close(fd_.release());
  }

  void Empty() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) {
      throw RunFailure(FileFailure("Cannot create", name_, errno));
    }
    // Only a file with bytes is truncated: on some file systems a truncation, even of an empty
    // file, makes the closing of the file wait for the whole listing to be allocated on disk.
    if (S_ISREG(st.st_mode) && st.st_size > 0 && ::ftruncate(fd_.get(), 0) != 0) {
      throw RunFailure(FileFailure("Cannot create", name_, errno));
    }
  }

  void Write(const char* data, std::size_t size) override {
    if (!fd_) throw RunFailure(FileFailure("Cannot write", name_, EBADF));
    if (!WriteAll(fd_.get(), data, size)) {
      throw RunFailure(FileFailure("Cannot write", name_, errno));
    }
  }

  // A close interrupted by a signal is a failure too: the system may not have written all of
  // the file, and the descriptor is gone either way.
  void Close() override {
    if (!fd_) return;
    if (::close(fd_.release()) != 0) throw RunFailure(FileFailure("Cannot close", name_, errno));
  }

 private:
  // Takes the exclusive lock without waiting; false with errno set when it is not taken.
  bool TryLock() {
    int locked;
    do {
      locked = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
  }
  // The name still leads to the file this opening holds.
  bool StillNamed() const {
    struct stat st;
    return ::stat(name_.c_str(), &st) == 0 && identity_ == IdentityOf(st);
  }

  UniqueFd fd_;
  std::string name_;
  bool created_;
  std::optional<FileIdentity> identity_;
  bool regular_ = false;
  bool held_ = false;
};

// The file a standard descriptor leads to; none when it is closed or a device (a terminal,
// /dev/null), which any number of outputs may share.
std::optional<FileIdentity> StandardFileIdentity(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> StandardOutputFileIdentity() {
  return StandardFileIdentity(STDOUT_FILENO);
}

// Standard output: written to, never emptied, held or closed.
class StandardOutputFile : public OutputFile {
 public:
  std::optional<FileIdentity> identity() const override { return StandardOutputFileIdentity(); }
  bool created() const override { return false; }
  void Lock() override {}
  void CloseAndRemoveIfCreated() override {}
  void Empty() override {}
  void Write(const char* data, std::size_t size) override {
    if (!WriteStandardOutput(data, size)) {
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
                                     std::string_view name_for_message) {
  UniqueDir dir(::opendir(folder.c_str()));
  if (dir == nullptr) throw RunFailure(FileFailure(what, name_for_message, errno));
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
  if (errno != 0) throw RunFailure(FileFailure(what, name_for_message, errno));
  return names;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::unique_ptr<RandomAccessFile> SceneryFileOn(UniqueFd fd, std::string name) {
  return std::make_unique<PosixSceneryFile>(std::move(fd), std::move(name));
}

std::string PosixFileSystem::CurrentDirectory() {
  std::string path(256, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) {
      throw RunFailure(FileFailure("Cannot read", kCurrentFolderName, errno));
    }
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

std::vector<DirectoryEntry> PosixFileSystem::ListCurrentDirectory() {
  std::vector<DirectoryEntry> entries;
  for (std::string& name : FolderNames(".", "Cannot read", kCurrentFolderName)) {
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
    throw RunFailure(FileFailure("Cannot read", kCurrentFolderName, errno));
  }
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

SceneryOpening PosixFileSystem::OpenScenery(const std::string& name) {
  return OpenReadOnly(name, false);
}

SceneryOpening PosixFileSystem::OpenInput(const std::string& name) {
  return OpenReadOnly(name, true);
}

SceneryOpening PosixFileSystem::OpenReadOnly(const std::string& name, bool held) {
  RefuseZeroByte("Cannot open", name);
  SceneryOpening opening;
  std::string opened_name = name;  // after the case fallback, the name found
  UniqueFd fd = OpenNonBlocking(name, O_RDONLY);
  if (!fd && errno == ENOENT) {
    // Not there as typed: look for the same name in another letter case. A folder part that
    // does not exist fails here with the system's text.
    auto [folder, last] = SplitFolder(name);
    std::string match = FirstNameIgnoringCase(FolderNames(folder, "Cannot open", name), last);
    if (match.empty()) return opening;
    opened_name = folder == "." ? match : (folder == "/" ? "/" : folder + "/") + match;
    fd = OpenNonBlocking(opened_name, O_RDONLY);
    if (!fd && errno == ENOENT) return opening;  // removed meanwhile
  }
  if (!fd) throw RunFailure(FileFailure("Cannot open", opened_name, errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throw RunFailure(FileFailure("Cannot open", opened_name, errno));
  if (!S_ISREG(st.st_mode)) return opening;  // a folder, a device or a pipe is no scenery file
  if (held) {
    int locked;
    do {
      locked = ::flock(fd.get(), LOCK_SH | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) throw RunFailure(OutputIsLockedFailure(opened_name));
  }
  opening.identity = IdentityOf(st);
  opening.file = std::make_unique<PosixSceneryFile>(std::move(fd), opened_name);
  return opening;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateOutput(const std::string& name,
                                                          const FileIdentity& keep) {
  RefuseZeroByte("Cannot create", name);
  // Not truncated, so a name leading to the scenery file is refused before a byte is lost; a new
  // file is told apart for a failed run to remove. A dangling link is followed, as by any program.
  bool created = true;
  UniqueFd opened = OpenNonBlocking(name, O_WRONLY | O_CREAT | O_EXCL);
  if (!opened && errno == EEXIST) {
    created = false;
    opened = OpenNonBlocking(name, O_WRONLY | O_CREAT);
  }
  if (!opened) throw RunFailure(FileFailure("Cannot create", name, errno));
  auto file = std::make_unique<PosixOutputFile>(std::move(opened), name, created);
  file->Examine();
  if (file->identity() == keep) throw RunFailure(OutputIsSceneryFailure(name));
  return file;
}

std::unique_ptr<OutputFile> PosixFileSystem::StandardOutput(const FileIdentity& keep) {
  if (StandardOutputFileIdentity() == keep) {
    throw RunFailure(OutputIsSceneryFailure(kStandardOutputName));
  }
  return std::make_unique<StandardOutputFile>();
}

std::optional<FileIdentity> PosixFileSystem::StandardOutputIdentity() {
  return StandardOutputFileIdentity();
}

std::optional<FileIdentity> PosixFileSystem::StandardInputIdentity() {
  return StandardFileIdentity(STDIN_FILENO);
}

std::optional<FileIdentity> PosixFileSystem::StandardErrorIdentity() {
  return StandardFileIdentity(STDERR_FILENO);
}

std::optional<FileIdentity> PosixFileSystem::Identify(const std::string& name) {
  struct stat st;
  if (name.find('\0') != std::string::npos || ::stat(name.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

void PosixFileSystem::CreateFolder(const std::string& name) {
  RefuseZeroByte("Cannot create", name);
  if (::mkdir(name.c_str(), kNewFolderMode) == 0) return;
  int error = errno;
  struct stat st;
  if (error == EEXIST && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw RunFailure(FileFailure("Cannot create", name, error));
}

}  // namespace terravex
