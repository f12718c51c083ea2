// The lines of a text file read in large blocks, for the readers that go back from a listing or
// its JSON Lines to the bytes: LF and CR LF both end a line, and each line knows its number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_access_file.h"

namespace terravex {

class LineReader {
 public:
  // `name` opens every message about a line ("lake.cod:17: ...").
  LineReader(RandomAccessFile& file, std::string name);

  // The next line without its line end; false at the end of the file. A last line without a
  // line end is a line too. Throws RunFailure for a line longer than kLongestLine.
  bool Next(std::string_view& line);
  // Whether the line Next gave last ended with a line end (false for an open last line).
  bool ended() const { return ended_; }

  // The number of the line Next gave last, from 1.
  std::int64_t number() const { return number_; }
  // "<name>:<number>: <what>", the message of a fault in the current line.
  std::string Fault(std::string_view what) const;
  const std::string& name() const { return name_; }

  static constexpr std::size_t kLongestLine = 1 << 20;

 private:
  bool Fill();  // more bytes after those not yet taken; false at the end of the file

  RandomAccessFile& file_;
  std::string name_;
  std::vector<char> block_;
  std::size_t taken_ = 0;    // bytes of block_ given out already
  std::size_t filled_ = 0;   // bytes of block_ read
  std::int64_t offset_ = 0;  // of the next read in the file
  std::string line_;         // a line that spans two blocks
  std::int64_t number_ = 0;
  bool ended_ = false;
};

}  // namespace terravex
