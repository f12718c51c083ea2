#include "platform/posix/descriptors.h"

#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/interruption.h"

namespace terravex {
namespace {

// Waits until a non-blocking descriptor (one shared with the parent process) that answered
// EAGAIN is ready; false with errno set when the wait itself fails.
bool WaitUntilReady(int fd, short events) {
  pollfd wanted{fd, events, 0};
  for (;;) {
    if (::poll(&wanted, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
    StopIfAsked();
  }
}

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        StopIfAsked();
        continue;
      }
      if (WouldBlock(errno) && WaitUntilReady(fd, POLLOUT)) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    // A signal may have cut the write short: a run asked to stop writes no more.
    if (size > 0) StopIfAsked();
  }
  return true;
}

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (WouldBlock(errno) && WaitUntilReady(fd, POLLIN)) continue;
    return -1;
  }
}

HeldBy LockRefusedBy(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return HeldBy::Writer;
  ::flock(fd, LOCK_UN);
  return HeldBy::Readers;
}

}  // namespace terravex
