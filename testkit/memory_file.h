// A scenery file held in memory, for the tests, the fuzzer and the benchmarks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/random_access_file.h"

namespace terravex::testkit {

// A positioned read, as RandomAccessFile::ReadAt gives it, from bytes held in memory.
inline std::size_t ReadHeldBytes(std::string_view bytes, std::int64_t offset, char* buffer,
                                 std::size_t size) {
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes.size()) return 0;
  std::size_t n = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, n);
  return n;
}

class MemoryFile : public RandomAccessFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    return ReadHeldBytes(bytes_, offset, buffer, size);
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace terravex::testkit
