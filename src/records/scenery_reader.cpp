#include "records/scenery_reader.h"

#include <algorithm>

namespace terravex {

SceneryReader::SceneryReader(RandomAccessFile& file, std::int64_t known_length,
                             std::size_t block_size)
    : file_(file), block_(block_size > 0 ? block_size : 1), known_length_(known_length) {}

bool SceneryReader::PassedTheKnownEnd(double position) {
  if (!shrunk_to_) known_length_ = file_.Size();  // it may have grown meanwhile
  return position > static_cast<double>(known_length_);
}

std::uint8_t SceneryReader::ReadByteSlow(std::int64_t offset) {
  if (offset < 0) return 0;  // no position of the file; callers ask from position 1 on
  // Blocks are aligned, so a forward walk reads each part of the file once. A block that ended
  // short is read again, so a file that grows during the run is seen.
  std::int64_t start = offset - offset % static_cast<std::int64_t>(block_.size());
  block_start_ = start;
  block_valid_ = static_cast<std::int64_t>(file_.ReadAt(start, block_.data(), block_.size()));
  std::int64_t promised =
      std::clamp(known_length_ - start, std::int64_t{0}, static_cast<std::int64_t>(block_.size()));
  if (block_valid_ < promised) {
    // Fewer bytes than the file held: it has shrunk. Its end is where this read found it, or
    // less when the file system says so (a system file may state a length it never holds).
    known_length_ = std::min(file_.Size(), start + block_valid_);
    shrunk_to_ = known_length_;
  }
  if (offset >= block_start_ + block_valid_) {
    read_past_end_ = true;
    return 0;
  }
  return static_cast<std::uint8_t>(block_[static_cast<std::size_t>(offset - block_start_)]);
}

}  // namespace terravex
