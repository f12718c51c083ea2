// A file that takes the place of its name only when complete, on POSIX: written under a
// temporary name in the same folder and renamed over the name, which the system does at once.
// The name's rules: a link is followed and its target replaced; a file that is no regular file,
// or one with other hard links, is refused before anything is written; the replaced file's mode
// is kept; the file replaced is held against other runs until the rename, and a name that
// leads to no file yet is held by an empty file created for it, withdrawn unless replaced.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/descriptors.h"
#include "platform/posix/system.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

// ".NAME" + this + six random characters: the temporary's name, told apart from the user's.
constexpr std::string_view kTemporaryMark = ".terravex-";
constexpr std::string_view kTemporaryRandom = "XXXXXX";
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kModeBits = 07777;
// Links followed before the name is refused as a loop, as the system itself counts them.
constexpr int kMostLinks = 40;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Takes an exclusive lock without waiting; false (errno set) when another holds the file.
bool TryLock(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a chain of links ends at (the name itself when it is no link); RunFailure for a loop.
std::string FollowLinks(const std::string& name) {
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (links == kMostLinks) throw RunFailure(FileFailure("Cannot create", name, ELOOP));
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) throw RunFailure(FileFailure("Cannot create", name, errno));
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') || path.find('/') == std::string::npos
               ? target
               : FolderOf(path) + "/" + target;
  }
}

// Removes the temporaries of this naming pattern for `last` in `folder` that no run holds:
// their run was killed before it could remove them (a run holds its own until it ends).
void RemoveStaleTemporaries(const std::string& folder, const std::string& last) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const std::string prefix = "." + last + std::string(kTemporaryMark);
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporaryRandom.size()) {
      continue;
    }
    std::string path = folder + "/" + std::string(name);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    if (TryLock(fd.get())) ::unlink(path.c_str());
  }
}

// The file a replacement takes the place of, open and locked so that no other run writes or
// replaces it meanwhile. One this run created to hold a new name is removed again unless the
// replacement took its place, while it is still empty and still under its name.
class HeldName {
 public:
  HeldName() = default;
  HeldName(UniqueFd fd, std::string path, bool created)
      : fd_(std::move(fd)), path_(std::move(path)), created_(created) {}
  HeldName(HeldName&&) = default;
  HeldName& operator=(HeldName&&) = delete;
  ~HeldName() {
    struct stat held;
    struct stat named;
    if (created_ && fd_ && ::fstat(fd_.get(), &held) == 0 && held.st_size == 0 &&
        ::lstat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlink(path_.c_str());
    }
  }
  // The replacement now has the name: nothing is left to withdraw.
  void Replaced() { created_ = false; }

 private:
  UniqueFd fd_;
  std::string path_;
  bool created_ = false;
};

class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile(UniqueFd fd, HeldName replaced, std::string temporary, std::string target,
                       std::string name)
      : fd_(std::move(fd)),
        replaced_(std::move(replaced)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        name_(std::move(name)) {}
  ~PosixReplacementFile() override {
    if (!committed_) ::unlink(temporary_.c_str());
  }
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    if (!WriteAll(fd_.get(), data, size)) {
      throw RunFailure(FileFailure("Cannot write", name_, errno));
    }
  }

  void Commit() override {
    if (::close(fd_.release()) != 0) throw RunFailure(FileFailure("Cannot write", name_, errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      throw RunFailure(FileFailure("Cannot create", name_, errno));
    }
    replaced_.Replaced();
    committed_ = true;
  }

 private:
  UniqueFd fd_;
  HeldName replaced_;  // the file replaced, held until the rename
  std::string temporary_;
  std::string target_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> PosixFileSystem::CreateReplacement(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    throw RunFailure(FileFailure("Cannot create", name, EINVAL));
  }
  const std::string target = FollowLinks(name);
  // The mode a new file gets from the umask, or the one of the file replaced.
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = kNewFileMode & ~mask;
  UniqueFd replaced;
  bool created = false;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw RunFailure(ReplacedIsNoRegularFileFailure(name));
    replaced = UniqueFd(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!replaced) throw RunFailure(FileFailure("Cannot create", name, errno));
    // Asked again of what was opened: the name may have changed in between.
    if (::fstat(replaced.get(), &st) != 0)
      throw RunFailure(FileFailure("Cannot create", name, errno));
    if (!S_ISREG(st.st_mode)) throw RunFailure(ReplacedIsNoRegularFileFailure(name));
    if (st.st_nlink > 1) throw RunFailure(ReplacedHasHardLinksFailure(name));
    if (!TryLock(replaced.get()) && errno == EWOULDBLOCK) {
      throw RunFailure(OutputIsLockedFailure(name, LockRefusedBy(replaced.get())));
    }
    mode = st.st_mode & kModeBits;
  } else if (errno != ENOENT) {
    throw RunFailure(FileFailure("Cannot create", name, errno));
  } else {
    // No file yet: an empty one holds the name, so that a second run is refused as for a file
    // that was there. One that appeared meanwhile is another run's.
    replaced =
        UniqueFd(::open(target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
    if (!replaced && errno == EEXIST) throw RunFailure(OutputIsLockedFailure(name));
    if (!replaced) throw RunFailure(FileFailure("Cannot create", name, errno));
    // Locked first by a run that opened it meanwhile: that run holds it now, and keeps it.
    if (!TryLock(replaced.get()) && errno == EWOULDBLOCK) {
      throw RunFailure(OutputIsLockedFailure(name));
    }
    created = true;
  }
  HeldName held(std::move(replaced), target, created);
  // Beside the file replaced, so that the rename stays on one file system; hidden by its dot.
  const std::size_t last = target.rfind('/') + 1;  // 0 when there is no folder
  const std::string folder = last == 0 ? "." : target.substr(0, last);
  RemoveStaleTemporaries(folder, target.substr(last));
  std::string temporary = target.substr(0, last) + "." + target.substr(last) +
                          std::string(kTemporaryMark) + std::string(kTemporaryRandom);
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) throw RunFailure(FileFailure("Cannot create", name, errno));
  // Held while written, so that a later run tells it from one whose run was killed.
  TryLock(fd.get());
  ::fchmod(fd.get(), mode);
  return std::make_unique<PosixReplacementFile>(std::move(fd), std::move(held),
                                                std::move(temporary), target, name);
}

}  // namespace terravex
