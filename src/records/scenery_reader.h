// The scenery file as the decoders see it: bytes at 1-based positions, read in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/random_access_file.h"
#include "text/short_copy.h"

namespace terravex {

// Block cache over a RandomAccessFile, exactly as single-byte reads; a byte past the end reads as
// 0 and is remembered. A growing file is read on; a shrunk one shows by a block shorter than its
// known length promised, and ends where that read found it (or at its fresh length, if less).
class SceneryReader {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // known_length: the file's length when it was opened; block_size: the bytes read at a time
  // (small ones only to test the block edges).
  SceneryReader(RandomAccessFile& file, std::int64_t known_length,
                std::size_t block_size = kBlockSize);

  // The byte at a whole 1-based position (1 or more); 0 when it lies beyond the end.
  std::uint8_t ReadByte(std::int64_t position) {
    std::int64_t offset = position - 1;
    if (offset >= block_start_ && offset < block_start_ + block_valid_) {
      return static_cast<std::uint8_t>(block_[static_cast<std::size_t>(offset - block_start_)]);
    }
    return ReadByteSlow(offset);
  }

  // Copies the n bytes from a whole position when all of them are in the block at hand; false
  // (and nothing copied) otherwise, for the caller to read them one by one.
  bool ReadRun(std::int64_t position, int n, std::uint8_t* bytes) {
    std::int64_t offset = position - 1;
    if (offset < block_start_ || offset + n > block_start_ + block_valid_) return false;
    CopyShort(reinterpret_cast<char*>(bytes), block_.data() + (offset - block_start_),
              static_cast<std::size_t>(n));
    return true;
  }

  // The bytes of the block at hand from a whole position on, and how many there are; none when
  // the position lies outside it.
  const std::uint8_t* BytesAt(std::int64_t position, std::int64_t& available) const {
    const std::int64_t offset = position - 1;
    available = offset >= block_start_ ? block_start_ + block_valid_ - offset : 0;
    if (available <= 0) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(block_.data()) + (offset - block_start_);
  }
  // The file's length as last known; a position up to it is not past the end.
  std::int64_t known_length() const { return known_length_; }

  // True when the position lies beyond the file's end; the length is asked afresh only past the
  // length last known, and never after a shrink.
  bool PassedTheEnd(double position) {
    return position > static_cast<double>(known_length_) && PassedTheKnownEnd(position);
  }

  // True once a byte beyond the end of the file was asked for: a record was cut by the end.
  bool read_past_end() const { return read_past_end_; }
  // The file's new length, when it was found shorter than known during the reads.
  std::optional<std::int64_t> shrunk_to() const { return shrunk_to_; }

 private:
  std::uint8_t ReadByteSlow(std::int64_t offset);
  // PassedTheEnd for a position beyond the length last known.
  bool PassedTheKnownEnd(double position);

  RandomAccessFile& file_;
  std::vector<char> block_;  // of the block size, never empty
  std::int64_t block_start_ = 0;
  std::int64_t block_valid_ = 0;
  bool read_past_end_ = false;
  std::int64_t known_length_;
  std::optional<std::int64_t> shrunk_to_;
};

}  // namespace terravex
