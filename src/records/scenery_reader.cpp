#include "records/scenery_reader.h"

namespace terravex {

SceneryReader::SceneryReader(RandomAccessFile& file, std::size_t block_size)
    : file_(file), block_(block_size > 0 ? block_size : 1) {}

std::uint8_t SceneryReader::ReadByteSlow(std::int64_t offset) {
  if (offset < 0) return 0;  // no position of the file; callers ask from position 1 on
  // Blocks are aligned, so a forward walk reads each part of the file once. A block that ended
  // short is read again, so a file that grows during the run is seen.
  std::int64_t start = offset - offset % static_cast<std::int64_t>(block_.size());
  block_start_ = start;
  block_valid_ = static_cast<std::int64_t>(file_.ReadAt(start, block_.data(), block_.size()));
  if (offset >= block_start_ + block_valid_) {
    read_past_end_ = true;
    return 0;
  }
  return static_cast<std::uint8_t>(block_[static_cast<std::size_t>(offset - block_start_)]);
}

}  // namespace terravex
