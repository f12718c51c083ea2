// A file opened read-only for positioned reads, as the platform gives it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terravex {

// ReadAt returns the number of bytes read (fewer at the end of the file, 0 beyond it) and
// throws RunFailure on a read error.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  virtual std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) = 0;
  virtual std::int64_t Size() = 0;  // asked of the file system afresh
};

}  // namespace terravex
