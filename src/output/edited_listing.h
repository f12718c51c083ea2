// An edited text listing read as an editor may have saved it, for --patch: CR LF read as LF, a
// CR that ends the file as well, and the blanks that end a line left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_access_file.h"

namespace terravex {

inline bool IsListingBlank(int c) {
  return c == ' ' || c == '\t';
}

// The edited listing, byte by byte, as it was before an editor saved it. It knows the line and
// column of the byte it gave last. Each byte is read once: a run of blanks is looked past once,
// and what follows it decides whether its blanks are given or dropped.
class EditedListing {
 public:
  static constexpr int kEnd = -1;

  EditedListing(RandomAccessFile& file, const std::string& name);

  int Get() {
    // Most bytes are neither blanks nor CRs, nor the first of a line, with nothing read ahead.
    if (taken_ < filled_ && InStep() && !read_at_line_end_) {
      const char c = block_[taken_];
      if (!IsListingBlank(c) && c != '\r') {
        ++taken_;
        column_ = ++read_column_;
        line_ = read_line_;
        read_at_line_end_ = c == '\n';
        return static_cast<unsigned char>(c);
      }
    }
    Placed placed = Next();
    line_ = placed.line;
    column_ = placed.column;
    return placed.c;
  }
  // How many of `data`'s first bytes the listing holds next, byte for byte; none when bytes were
  // read ahead. Same() then Skip() of up to that many is Get() of each, for a run that ends with
  // a byte that is neither a blank, a CR nor a line end.
  std::size_t Same(const char* data, std::size_t size) const;
  void Skip(const char* data, std::size_t size);

  // Whether nothing is left but blanks and at most `most` line ends.
  bool OnlyLineEndsLeft(int most);
  // The rest of the line, without its end; false when the listing has ended first.
  bool Line(std::string& line);

  std::int64_t line() const { return line_; }
  std::int64_t column() const { return column_; }
  const std::string& name() const { return name_; }
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  // A byte with the place it stands at.
  struct Placed {
    int c;
    std::int64_t line;
    std::int64_t column;
  };

  bool InStep() const { return ahead_.empty() && run_.empty() && kept_blanks_ == 0; }
  Placed Next();
  Placed Decide();
  Placed Take();
  Placed Read();
  int Raw();
  int PeekRaw();
  bool Fill();

  RandomAccessFile& file_;
  const std::string& name_;
  std::vector<char> block_;
  std::size_t taken_ = 0;
  std::size_t filled_ = 0;
  std::int64_t offset_ = 0;
  std::deque<Placed> ahead_;     // given bytes looked at ahead
  std::deque<Placed> run_;       // a run of blanks read past the block, and the byte after it
  std::size_t kept_blanks_ = 0;  // still to give, of a run that a byte other than a line end ends
  std::int64_t read_line_ = 1;
  std::int64_t read_column_ = 0;
  bool read_at_line_end_ = false;
  std::int64_t line_ = 1;
  std::int64_t column_ = 0;
};

}  // namespace terravex
