#include "output/patch.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_failure.h"
#include "records/listing_opening.h"
#include "records/record_framing.h"
#include "records/record_walk.h"
#include "records/scenery_reader.h"
#include "text/hex_digits.h"
#include "text/text_channel.h"

namespace terravex {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr int kEnd = -1;

// The edited listing, byte by byte, with each CR LF read as LF; it knows the line and column of
// the byte it gave last.
class EditedListing {
 public:
  EditedListing(RandomAccessFile& file, const std::string& name)
      : file_(file), name_(name), block_(kBlock) {}

  int Get() {
    int c = Raw();
    if (c == '\r' && Peek() == '\n') c = Raw();
    if (c == kEnd) {
      ended_ = true;
      return kEnd;
    }
    if (at_line_end_) {
      ++line_;
      column_ = 0;
    }
    ++column_;
    at_line_end_ = c == '\n';
    return c;
  }
  // The rest of the line, without its end; false when the listing has ended first.
  bool Line(std::string& line) {
    line.clear();
    for (int c = Get(); c != '\n'; c = Get()) {
      if (c == kEnd) return false;
      line += static_cast<char>(c);
    }
    return true;
  }

  std::int64_t line() const { return line_; }
  [[noreturn]] void Fail(std::string_view what) const {
    throw RunFailure(name_ + ":" + std::to_string(line_) + ": " + std::string(what));
  }
  // A fault at the byte given last, or `back` bytes before it on its line.
  [[noreturn]] void FailAtColumn(std::string_view what, int back = 0) const {
    Fail("column " + std::to_string(column_ - back) + ": " + std::string(what));
  }

 private:
  int Raw() {
    if (taken_ == filled_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(block_[taken_++]);
  }
  int Peek() {
    if (taken_ == filled_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(block_[taken_]);
  }
  bool Fill() {
    taken_ = 0;
    filled_ = file_.ReadAt(offset_, block_.data(), block_.size());
    offset_ += static_cast<std::int64_t>(filled_);
    return filled_ > 0;
  }

  RandomAccessFile& file_;
  const std::string& name_;
  std::vector<char> block_;
  std::size_t taken_ = 0;
  std::size_t filled_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t line_ = 1;
  std::int64_t column_ = 0;
  bool at_line_end_ = false;
  bool ended_ = false;
};

// The copy of the original, written in order with the changed bytes in their places.
class PatchedCopy {
 public:
  PatchedCopy(RandomAccessFile& original, std::int64_t length, ByteSink& out)
      : original_(original), length_(length), out_(out), block_(kBlock) {}

  void Change(std::int64_t position, char byte) {
    // The listing shows each byte once, in the order of the file.
    if (position <= copied_) throw std::logic_error("a listed byte out of the file's order");
    CopyTo(position - 1);
    out_.Write(&byte, 1);
    copied_ = position;
    ++changed_;
  }
  PatchOutcome Finish() {
    CopyTo(length_);
    return {copied_, changed_};
  }

 private:
  void CopyTo(std::int64_t last) {
    while (copied_ < last) {
      auto n = static_cast<std::size_t>(
          std::min<std::int64_t>(last - copied_, static_cast<std::int64_t>(block_.size())));
      std::size_t got = original_.ReadAt(copied_, block_.data(), n);
      if (got != n) throw RunFailure("The file to patch changed while it was read");
      out_.Write(block_.data(), n);
      copied_ += static_cast<std::int64_t>(n);
    }
  }

  RandomAccessFile& original_;
  std::int64_t length_;
  ByteSink& out_;
  std::vector<char> block_;
  std::int64_t copied_ = 0;
  std::int64_t changed_ = 0;
};

// The listing of the original as the decode writes it, compared byte for byte with the edited
// one as it reaches its sink. Each listed byte's place in it is known from the byte cells; the
// ends of the walk's turns are the places where a listing of a shorter stretch ends.
class Comparison : public ByteSink, public ByteCellSink, public RecordObserver {
 public:
  // Thrown once the edited listing has ended where a turn of the walk ends: the rest of the
  // walk is not needed.
  struct Ended {};

  Comparison(EditedListing& edited, PatchedCopy& copy, std::int64_t length)
      : edited_(edited), copy_(copy), length_(length) {}
  void set_channel(const TextChannel& channel) { channel_ = &channel; }

  // The item "XX " has just been written; a line end may stand before it, or between its
  // digits and its blank, when the line was full.
  void Cell(double position) override {
    constexpr std::int64_t kItem = 3;
    const auto line_end = static_cast<std::int64_t>(TextChannel::kFileLineEnd.size());
    std::int64_t end = Written();
    std::int64_t digits = channel_->column() >= kItem ? end - kItem : end - kItem - line_end;
    cells_.push_back({digits, WholePosition(position)});
    CompareHeld();
  }
  void RecordEnds(const DecodeContext&, double, RecordOutcome) override {
    turn_ends_.push_back(Written());
    CompareHeld();
  }

  // The channel hands its bytes over as soon as its buffer is full, which may be inside a byte's
  // item, before the item's cell is told: a block is held and compared at the next cell or turn.
  void Write(const char* data, std::size_t size) override {
    CompareHeld();
    held_.assign(data, size);
  }

  // After the whole walk: the edited listing must end with the original's.
  void Finish() {
    CompareHeld();
    if (held_cr_) Compare('\r', offset_ - 1);
    if (edited_.Get() != kEnd) {
      edited_.Fail("the listing goes on past the end of the listing of the file to patch");
    }
  }

 private:
  struct CellPlace {
    std::int64_t offset;  // of its first digit in the original's listing
    std::int64_t position;
  };

  std::int64_t Written() const {
    return offset_ + static_cast<std::int64_t>(held_.size() + channel_->pending());
  }

  void CompareHeld() {
    if (held_.empty()) return;
    std::string block;
    block.swap(held_);  // what a fault leaves is not compared again
    CompareBlock(block.data(), block.size());
    block.clear();
    held_.swap(block);  // the buffer is kept for the next block
  }

  void CompareBlock(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, ++offset_) {
      char c = data[i];
      if (held_cr_) {
        held_cr_ = false;
        // A CR LF is one line end, at the place of its CR.
        if (c == '\n') {
          Compare('\n', offset_ - 1);
          continue;
        }
        Compare('\r', offset_ - 1);
      }
      if (c == '\r') {
        held_cr_ = true;
        continue;
      }
      Compare(c, offset_);
    }
  }


  // One byte of the original's listing, from `offset` in it (before line ends are folded).
  void Compare(char r, std::int64_t offset) {
    while (!turn_ends_.empty() && turn_ends_.front() < offset) turn_ends_.pop_front();
    bool first_digit = !cells_.empty() && cells_.front().offset == offset;
    int e = edited_.Get();
    if (e == kEnd) {
      if (!turn_ends_.empty() && turn_ends_.front() == offset && !in_cell_) throw Ended{};
      edited_.Fail("the listing ends inside a record; is the line cut short?");
    }
    if (first_digit) {
      cell_ = cells_.front();
      cells_.pop_front();
      first_ = {r, static_cast<char>(e)};
      in_cell_ = true;
      return;
    }
    if (in_cell_) {
      in_cell_ = false;
      since_cell_ = 0;
      CompareCell(first_.first, r, first_.second, static_cast<char>(e));
      return;
    }
    ++since_cell_;
    if (static_cast<char>(e) == r) return;
    if (since_cell_ == 2 && HexDigitValue(static_cast<char>(e)) && !HexDigitValue(r)) {
      edited_.FailAtColumn(
          "a byte added after the record's bytes would run into the next record's position");
    }
    edited_.FailAtColumn(
        "the line differs from the listing of the file to patch; only the two hexadecimal "
        "digits of a byte may be changed");
  }

  void CompareCell(char r1, char r2, char e1, char e2) {
    std::optional<char> before = HexByteValue(r1, r2);
    std::optional<char> after = HexByteValue(e1, e2);
    if (!after) {
      edited_.FailAtColumn("'" + std::string{e1, e2} + "' is not two hexadecimal digits", 1);
    }
    if (after == before) return;
    if (cell_.position > length_) {
      edited_.FailAtColumn("the byte at position " + std::to_string(cell_.position) +
                           " lies past the end of the file to patch (" + std::to_string(length_) +
                           " bytes)",
                           1);
    }
    copy_.Change(cell_.position, *after);
  }

  EditedListing& edited_;
  PatchedCopy& copy_;
  std::int64_t length_;
  const TextChannel* channel_ = nullptr;
  std::int64_t offset_ = 0;  // of the next byte compared
  bool held_cr_ = false;
  std::string held_;  // a block handed over, not yet compared
  std::deque<CellPlace> cells_;
  std::deque<std::int64_t> turn_ends_;
  CellPlace cell_{};
  std::pair<char, char> first_{};  // the first digits of the current cell: original, edited
  bool in_cell_ = false;
  int since_cell_ = 0;  // bytes compared since the last cell
};

// The number after `opening` in a header line; none when the opening is not there.
std::optional<double> NumberAfter(const std::string& line, std::string_view opening) {
  std::size_t at = line.find(opening);
  if (at == std::string::npos) return std::nullopt;
  const char* start = line.c_str() + at + opening.size();
  char* end = nullptr;
  double value = std::strtod(start, &end);
  if (end == start) return std::nullopt;
  return value;
}

}  // namespace

PatchOutcome PatchFromListing(RandomAccessFile& original, SceneryKind kind,
                              RandomAccessFile& listing, const std::string& listing_name,
                              ByteSink& out) {
  const std::int64_t length = original.Size();
  EditedListing edited(listing, listing_name);
  // The first line holds the date, the time and the name of the run, which differ; only the
  // length must be that of the original.
  std::string head;
  bool head_read = edited.Line(head);
  std::optional<double> listed_length = NumberAfter(head, kLengthOfFile);
  if (!head_read || head.find(kDecodeFor) == std::string::npos || !listed_length) {
    edited.Fail("no listing header (\"... Decode for NAME ... Length of File N\")");
  }
  if (*listed_length != static_cast<double>(length)) {
    edited.Fail("the listing is of a file of " + std::to_string(static_cast<std::int64_t>(
                                                     *listed_length)) +
                " bytes; the file to patch has " + std::to_string(length));
  }
  // The start is read from the second line, which the comparison then reads again as a whole.
  EditedListing start_line(listing, listing_name);
  std::string line;
  start_line.Line(line);
  start_line.Line(line);
  std::optional<double> start = NumberAfter(line, kStartingAt);
  if (!start || !(*start >= 1) || *start != std::floor(*start) ||
      *start > static_cast<double>(kLastWholePosition)) {
    start_line.Fail("no whole start position (\"Starting @ N\")");
  }

  PatchedCopy copy(original, length, out);
  Comparison comparison(edited, copy, length);
  TextChannel channel(comparison, kListingWidth, TextChannel::kFileLineEnd);
  comparison.set_channel(channel);
  DiscardSink discard;  // what the decoders would show on the dialogue's screen
  TextChannel screen(discard, kListingWidth, TextChannel::kConsoleLineEnd);
  SceneryReader reader(original, length);
  DecodeContext ctx(reader, channel, kind);
  ctx.position = *start;
  ctx.stop_position = static_cast<double>(length);
  ctx.byte_cells = &comparison;
  try {
    // The listing's opening after its first line, as the decode writes it.
    WriteStartLine(channel, *start);
    WriteRecordsOpening(ctx, channel, screen);
    WalkRecords(ctx, {&comparison});
    channel.Flush();
    comparison.Finish();
  } catch (const Comparison::Ended&) {
    // The edited listing is of a shorter stretch, and it has ended where a run's listing ends.
  }
  return copy.Finish();
}

}  // namespace terravex
