// Bytes held in memory read as a file, for the walks over bytes that are not on disk (an edited
// copy, a file read whole).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/random_access_file.h"

namespace terravex {

class BytesInMemory : public RandomAccessFile {
 public:
  explicit BytesInMemory(std::string_view bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return 0;
    auto at = static_cast<std::size_t>(offset);
    std::size_t n = std::min(size, bytes_.size() - at);
    std::copy_n(bytes_.data() + at, n, buffer);
    return n;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::string_view bytes_;
};

}  // namespace terravex
