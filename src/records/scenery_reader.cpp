#include "records/scenery_reader.h"

namespace terravex {

SceneryReader::SceneryReader(RandomAccessFile& file) : file_(file), block_(kBlockSize) {}

bool SceneryReader::ReadByteSlow(std::int64_t offset, std::uint8_t& byte) {
  if (offset < 0) return false;
  // Blocks are aligned, so a forward walk reads each part of the file once. A block that ended
  // short is read again, so a file that grows during the run is seen.
  std::int64_t start = offset - offset % static_cast<std::int64_t>(kBlockSize);
  block_start_ = start;
  block_valid_ = static_cast<std::int64_t>(file_.ReadAt(start, block_.data(), block_.size()));
  if (offset >= block_start_ + block_valid_) return false;
  byte = static_cast<std::uint8_t>(block_[static_cast<std::size_t>(offset - block_start_)]);
  return true;
}

}  // namespace terravex
