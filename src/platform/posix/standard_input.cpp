// Standard input as a scenery file on POSIX: copied whole into a temporary file that has no name
// (O_TMPFILE where the system has it, or a name removed at once).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/descriptors.h"
#include "platform/posix/system.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::string_view kTemporaryFolder = "/tmp";
constexpr std::string_view kTemporaryPattern = "/terravex-stdin.XXXXXX";

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : std::string(kTemporaryFolder);
}

// A new file in `folder` that no name leads to; an empty descriptor with errno set on failure.
UniqueFd OpenNamelessFile(const std::string& folder) {
#ifdef O_TMPFILE
  UniqueFd nameless(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateFileMode));
  if (nameless) return nameless;
  // Only a file system without nameless files falls back to a name removed at once.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return nameless;
#endif
  std::string name = folder + std::string(kTemporaryPattern);
  UniqueFd named(::mkostemp(name.data(), O_CLOEXEC));
  if (named && ::unlink(name.c_str()) != 0) {
    int error = errno;
    named = UniqueFd();
    errno = error;
  }
  return named;
}

// Each standard stream with the way /dev/null is opened in its place when it is closed: the
// wrong way round, so that reading or writing it still fails as on a closed one.
struct StandardStream {
  int fd;
  int null_mode;
};
constexpr StandardStream kStandardStreams[] = {
    {STDIN_FILENO, O_WRONLY}, {STDOUT_FILENO, O_RDONLY}, {STDERR_FILENO, O_RDONLY}};

bool IsClosed(int fd) {
  return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

PosixFileSystem::PosixFileSystem() : standard_input_closed_(IsClosed(STDIN_FILENO)) {
  // Each is the lowest free descriptor in turn, so /dev/null lands on it.
  for (const StandardStream& stream : kStandardStreams) {
    if (IsClosed(stream.fd)) ::open("/dev/null", stream.null_mode);
  }
}

SceneryOpening PosixFileSystem::ReadStandardInput(std::int64_t most_bytes) {
  if (standard_input_closed_) {
    throw RunFailure(FileFailure("Cannot read", kStandardInputName, kStandardInputIsClosed));
  }
  if (::isatty(STDIN_FILENO) == 1) {
    throw RunFailure(FileFailure("Cannot read", kStandardInputName, kStandardInputIsATerminal));
  }
  std::string folder = TemporaryFolder();
  UniqueFd copy = OpenNamelessFile(folder);
  if (!copy) throw RunFailure(FileFailure("Cannot create a temporary file in", folder, errno));
  std::vector<char> block(kCopyBlock);
  std::int64_t copied = 0;
  for (;;) {
    ssize_t got = ReadSome(STDIN_FILENO, block.data(), block.size());
    if (got < 0) throw RunFailure(FileFailure("Cannot read", kStandardInputName, errno));
    if (got == 0) break;
    copied += got;
    if (copied > most_bytes) {
      throw RunFailure(
          FileFailure("Cannot read", kStandardInputName, StandardInputTooLong(most_bytes)));
    }
    if (!WriteAll(copy.get(), block.data(), static_cast<std::size_t>(got))) {
      throw RunFailure(FileFailure("Cannot write a temporary file in", folder, errno));
    }
  }
  struct stat st;
  if (::fstat(copy.get(), &st) != 0) {
    throw RunFailure(FileFailure("Cannot read a temporary file in", folder, errno));
  }
  SceneryOpening opening;
  opening.identity = IdentityOf(st);
  opening.file = SceneryFileOn(std::move(copy), std::string(kStandardInputName));
  return opening;
}

}  // namespace terravex
