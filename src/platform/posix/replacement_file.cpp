// A file that takes the place of its name only when complete, on POSIX: written under a
// temporary name in the same folder and renamed over the name, which the system does at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/posix.h"
#include "platform/posix/descriptors.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr std::string_view kTemporaryEnding = ".XXXXXX";
constexpr mode_t kNewFileMode = 0666;

class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile(UniqueFd fd, std::string temporary, std::string name)
      : fd_(std::move(fd)), temporary_(std::move(temporary)), name_(std::move(name)) {}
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
    if (::rename(temporary_.c_str(), name_.c_str()) != 0) {
      throw RunFailure(FileFailure("Cannot create", name_, errno));
    }
    committed_ = true;
  }

 private:
  UniqueFd fd_;
  std::string temporary_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> PosixFileSystem::CreateReplacement(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    throw RunFailure(FileFailure("Cannot create", name, EINVAL));
  }
  // Beside the name, so that the rename stays on one file system; hidden by its leading dot.
  std::size_t slash = name.rfind('/');
  std::size_t last = slash == std::string::npos ? 0 : slash + 1;
  std::string temporary = name.substr(0, last) + "." + name.substr(last) + std::string(kTemporaryEnding);
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) throw RunFailure(FileFailure("Cannot create", name, errno));
  // mkostemp makes the file for its owner alone; a new file gets the usual mode of the umask.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd.get(), kNewFileMode & ~mask);
  return std::make_unique<PosixReplacementFile>(std::move(fd), std::move(temporary), name);
}

}  // namespace terravex
