/*
 * Turns the raw bytes of an edited listing into normalised ones in layers: blocks from the file
 * become bytes with line and column, CR LF becomes LF, and blanks before a line end or the end are
 * dropped. Bytes read too early wait in two queues, which are emptied before the block is read
 * again. Comparing and skipping whole runs bypasses these layers, so it works only while both
 * queues are empty and no blanks are owed.
 */
#include "output/edited_listing.h"

#include <algorithm>

#include "platform/run_failure.h"

namespace terravex {
namespace {

constexpr std::size_t kBlock = 1 << 20;

}  // namespace

// The file and the name are held by reference and must outlive the listing.
EditedListing::EditedListing(RandomAccessFile& file, const std::string& name)
    : file_(file), name_(name), block_(kBlock) {}

// Looks no further than the block at hand, so a short count or 0 need not mean that the bytes
// differ.
std::size_t EditedListing::Same(const char* data, std::size_t size) const {
  if (!InStep()) return 0;
  const std::size_t n = std::min(size, filled_ - taken_);
  const char* held = block_.data() + taken_;
  return static_cast<std::size_t>(std::mismatch(data, data + n, held).first - data);
}

void EditedListing::Skip(const char* data, std::size_t size) {
  if (size == 0) return;
  taken_ += size;
  if (read_at_line_end_) {
    ++read_line_;
    read_column_ = 0;
  }
  const auto line_ends = std::count(data, data + size, '\n');
  if (line_ends == 0) {
    read_column_ += static_cast<std::int64_t>(size);
  } else {
    const char* last = data + size;
    while (last[-1] != '\n') --last;
    // For "ab\ncd" the line goes up by one and the column becomes 2, as reading byte by byte would
    // leave them.
    read_line_ += line_ends;
    read_column_ = data + size - last;
  }
  read_at_line_end_ = false;
  line_ = read_line_;
  column_ = read_column_;
}

bool EditedListing::OnlyLineEndsLeft(int most) {
  int line_ends = 0;
  for (std::size_t i = 0;; ++i) {
    // Calls Decide(), as Next() would take from the queue being filled; the bytes stay there for
    // Get().
    if (i == ahead_.size()) ahead_.push_back(Decide());
    const int c = ahead_[i].c;
    if (c == kEnd) return true;
    // A blank that is given has a byte other than a line end after it.
    if (c != '\n' || ++line_ends > most) return false;
  }
}

bool EditedListing::Line(std::string& line) {
  line.clear();
  for (int c = Get(); c != '\n'; c = Get()) {
    if (c == kEnd) return false;
    line += static_cast<char>(c);
  }
  return true;
}

void EditedListing::Fail(std::string_view what) const {
  throw RunFailure(name_ + ":" + std::to_string(line_) + ": " + std::string(what));
}

EditedListing::Placed EditedListing::Next() {
  if (ahead_.empty()) return Decide();
  Placed placed = ahead_.front();
  ahead_.pop_front();
  return placed;
}

// In "a  b" the first blank is returned and one more is owed; in "a  \n" the line end comes back
// at column 4.
EditedListing::Placed EditedListing::Decide() {
  if (kept_blanks_ > 0) {
    --kept_blanks_;
    return Take();
  }
  Placed placed = Take();
  if (!IsListingBlank(placed.c)) return placed;
  // Most runs end inside the block at hand with a byte other than a CR: looked past there.
  if (run_.empty()) {
    std::size_t after = taken_;
    while (after < filled_ && IsListingBlank(block_[after])) ++after;
    if (after < filled_ && block_[after] != '\r') {
      if (block_[after] != '\n') {
        kept_blanks_ = after - taken_;
        return placed;
      }
      while (taken_ < after) Read();
      return Read();
    }
  }
  std::size_t run = 0;  // the blanks after this one, read into run_
  for (;; ++run) {
    if (run == run_.size()) run_.push_back(Read());
    if (!IsListingBlank(run_[run].c)) break;
  }
  if (run_[run].c != '\n' && run_[run].c != kEnd) {
    kept_blanks_ = run;
    return placed;
  }
  run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(run));
  return Take();
}

EditedListing::Placed EditedListing::Take() {
  if (run_.empty()) return Read();
  Placed placed = run_.front();
  run_.pop_front();
  return placed;
}

EditedListing::Placed EditedListing::Read() {
  int c = Raw();
  // Peeking may refill the block, which is harmless as the CR is already in c.
  if (c == '\r' && PeekRaw() == '\n') c = Raw();
  // A line end converted to CR LF and back may leave the last line ending in a bare CR.
  if (c == '\r' && PeekRaw() == kEnd) c = '\n';
  if (c == kEnd) return {kEnd, read_line_, read_column_};
  // The line advances only with the byte after a line end, so the end of the listing reports the
  // last line.
  if (read_at_line_end_) {
    ++read_line_;
    read_column_ = 0;
  }
  ++read_column_;
  read_at_line_end_ = c == '\n';
  return {c, read_line_, read_column_};
}

int EditedListing::Raw() {
  if (taken_ == filled_ && !Fill()) return kEnd;
  // Unsigned, so that byte 0xFF is not mistaken for kEnd.
  return static_cast<unsigned char>(block_[taken_++]);
}

int EditedListing::PeekRaw() {
  if (taken_ == filled_ && !Fill()) return kEnd;
  return static_cast<unsigned char>(block_[taken_]);
}

bool EditedListing::Fill() {
  taken_ = 0;
  filled_ = file_.ReadAt(offset_, block_.data(), block_.size());
  offset_ += static_cast<std::int64_t>(filled_);
  return filled_ > 0;
}

}  // namespace terravex
