// Descriptors as the POSIX parts share them: owned descriptors, reading and writing them whole
// through signals and non-blocking descriptors, and scenery files on them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/random_access_file.h"

namespace terravex {

// A descriptor that is closed when its owner goes, on every path.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    UniqueFd(std::move(other)).swap(*this);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void swap(UniqueFd& other) noexcept { std::swap(fd_, other.fd_); }

 private:
  int fd_;
};

// Writes all bytes, through signals and a full non-blocking descriptor; false with errno set on
// failure, Interruption when a signal asks the run to stop.
bool WriteAll(int fd, const char* data, std::size_t size);

// Reads what a descriptor has, up to size bytes, through signals and an empty non-blocking
// descriptor; 0 at the end of the input, -1 with errno set on failure.
ssize_t ReadSome(int fd, char* buffer, std::size_t size);

// Who holds the file of `fd` when its exclusive lock was refused: readers alone when a shared
// lock can still be taken (and is let go at once), a writer otherwise.
HeldBy LockRefusedBy(int fd);

// The identity of the file a stat describes.
FileIdentity IdentityOf(const struct stat& st);

// A scenery file read with pread from an open descriptor; `name` is the name its failures show.
std::unique_ptr<RandomAccessFile> SceneryFileOn(UniqueFd fd, std::string name);

}  // namespace terravex
