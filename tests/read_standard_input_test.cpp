// The system's file system reading standard input as a scenery file: every byte of a pipe that
// holds more than one block, and the refusal of input beyond the limit it is given.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/posix/system.h"
#include "platform/run_failure.h"

namespace terravex {
namespace {

// Standard input replaced by a pipe that a thread fills with `bytes` and closes; the old
// standard input comes back at the end.
class PipedStandardInput {
 public:
  explicit PipedStandardInput(std::string bytes) : saved_(::dup(STDIN_FILENO)) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    ::close(ends[0]);
    writer_ = std::thread([fd = ends[1], bytes = std::move(bytes)] {
      std::size_t done = 0;
      while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) break;  // the reader has gone
        done += static_cast<std::size_t>(written);
      }
      ::close(fd);
    });
  }
  ~PipedStandardInput() {
    ::dup2(saved_, STDIN_FILENO);  // closes the pipe's reading end: a waiting writer ends
    ::close(saved_);
    writer_.join();
  }

 private:
  int saved_;
  std::thread writer_;
};

std::string ReadAll(RandomAccessFile& file) {
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), bytes.size());
  return bytes;
}

TEST(ReadStandardInputTest, EveryByteOfAPipeLongerThanABlock) {
  std::string bytes;
  for (int i = 0; i < 3 * (1 << 20) + 17; ++i) bytes += static_cast<char>(i * 7 + i / 256);
  PipedStandardInput input(bytes);
  PosixFileSystem file_system;
  SceneryOpening opening = file_system.ReadStandardInput(static_cast<std::int64_t>(bytes.size()));
  ASSERT_NE(opening.file, nullptr);
  EXPECT_TRUE(ReadAll(*opening.file) == bytes);
}

TEST(ReadStandardInputTest, InputBeyondTheLimitIsRefused) {
  PipedStandardInput input(std::string(1001, '\x04'));
  PosixFileSystem file_system;
  try {
    file_system.ReadStandardInput(1000);
    ADD_FAILURE() << "1001 bytes were read with a limit of 1000";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(),
                 "Cannot read standard input: it is longer than 1000 bytes, the last position");
  }
}

}  // namespace
}  // namespace terravex
#endif
