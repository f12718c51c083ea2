/*
 * Cuts a file into lines, reading it block by block from the start. A line inside one block is
 * handed out as a view into block_, and one that crosses blocks is gathered in line_. Either view
 * holds only until the next call of Next, which may overwrite both buffers.
 */
#include "output/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr std::size_t kBlock = 1 << 20;

}  // namespace

LineReader::LineReader(RandomAccessFile& file, std::string name)
    : file_(file), name_(std::move(name)), block_(kBlock) {}

bool LineReader::Fill() {
  taken_ = 0;
  filled_ = file_.ReadAt(offset_, block_.data(), block_.size());
  offset_ += static_cast<std::int64_t>(filled_);
  return filled_ > 0;
}

bool LineReader::Next(std::string_view& line) {
  line_.clear();
  bool spans = false;  // the line's first bytes are in line_
  for (;;) {
    if (taken_ == filled_ && !Fill()) {
      if (!spans) return false;
      ++number_;
      ended_ = false;
      line = line_;
      return true;
    }
    const char* start = block_.data() + taken_;
    const void* found = std::memchr(start, '\n', filled_ - taken_);
    std::size_t size = found ? static_cast<std::size_t>(static_cast<const char*>(found) - start)
                             : filled_ - taken_;
    // Checked before the append, so line_ stays within the limit. A CR before the line feed counts
    // towards it.
    if (line_.size() + size > kLongestLine) {
      // Counted before the throw, so that the message names the overlong line and not the one
      // before.
      ++number_;
      throw RunFailure(Fault("the line is longer than " + std::to_string(kLongestLine) + " bytes"));
    }
    if (found == nullptr) {
      line_.append(start, size);
      taken_ = filled_;
      spans = true;
      continue;
    }
    taken_ += size + 1;
    ++number_;
    ended_ = true;
    if (spans) {
      line_.append(start, size);
      line = line_;
    } else {
      line = std::string_view(start, size);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
}

std::string LineReader::Fault(std::string_view what) const {
  return name_ + ":" + std::to_string(number_) + ": " + std::string(what);
}

}  // namespace terravex
