#include "output/patch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/edited_listing.h"
#include "output/sha256.h"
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
// The line ends an edited listing may hold after the original's has ended: the final line end
// an editor adds, and one last line of blanks only.
constexpr int kMostLineEndsLeft = 2;

// The copy of the original, written in order a block at a time with the changed bytes in their
// places. The digest of every byte it read tells whether they are those the patch began with.
class PatchedCopy {
 public:
  PatchedCopy(RandomAccessFile& original, std::int64_t length, ByteSink& out)
      : original_(original), length_(length), out_(out), block_(kBlock) {}

  void Change(std::int64_t position, char byte) {
    // The listing shows each byte once, in the order of the file.
    if (position <= changed_last_) throw std::logic_error("a listed byte out of the file's order");
    while (block_end_ < position) NextBlock();
    block_[static_cast<std::size_t>(position - 1 - block_start_)] = byte;
    changed_last_ = position;
    ++changed_;
    block_changed_ = true;
  }
  PatchOutcome Finish() {
    while (block_end_ < length_) NextBlock();
    WriteBlock();
    return {block_end_, changed_};
  }
  // The digest of the original's bytes as they were read; once, after Finish.
  std::string ReadSha256() { return read_digest_.HexDigest(); }
  // The blocks written with a byte changed, by the offset of their first byte.
  const std::map<std::int64_t, std::string>& changed_blocks() const { return changed_blocks_; }

 private:
  void WriteBlock() {
    const auto size = static_cast<std::size_t>(block_end_ - block_start_);
    if (size > 0) out_.Write(block_.data(), size);
    if (block_changed_) changed_blocks_[block_start_].assign(block_.data(), size);
    block_changed_ = false;
    block_start_ = block_end_;
  }
  void NextBlock() {
    WriteBlock();
    auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(length_ - block_start_, static_cast<std::int64_t>(block_.size())));
    std::size_t got = original_.ReadAt(block_start_, block_.data(), n);
    if (got != n) throw RunFailure("the file to patch was cut short while it was read");
    read_digest_.Add(block_.data(), n);
    block_end_ = block_start_ + static_cast<std::int64_t>(n);
  }

  RandomAccessFile& original_;
  std::int64_t length_;
  ByteSink& out_;
  std::vector<char> block_;
  std::int64_t block_start_ = 0;  // the original's offset of the block held
  std::int64_t block_end_ = 0;    // and of its end
  std::int64_t changed_last_ = 0;
  std::int64_t changed_ = 0;
  bool block_changed_ = false;
  std::map<std::int64_t, std::string> changed_blocks_;
  Sha256 read_digest_;
};

// The patched file, read as the original with the changed blocks in their places.
class PatchedView : public RandomAccessFile {
 public:
  PatchedView(RandomAccessFile& original, std::int64_t length,
              const std::map<std::int64_t, std::string>& changed)
      : original_(original), length_(length), changed_(changed) {}

  std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) override {
    if (offset >= length_) return 0;
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), length_ - offset));
    const std::size_t got = original_.ReadAt(offset, buffer, size);
    const std::int64_t end = offset + static_cast<std::int64_t>(got);
    auto block = changed_.upper_bound(offset);
    if (block != changed_.begin()) --block;
    for (; block != changed_.end() && block->first < end; ++block) {
      const std::int64_t from = std::max(offset, block->first);
      const std::int64_t to =
          std::min(end, block->first + static_cast<std::int64_t>(block->second.size()));
      if (from >= to) continue;
      std::copy_n(block->second.data() + (from - block->first), to - from,
                  buffer + (from - offset));
    }
    return got;
  }
  std::int64_t Size() override { return length_; }

  // The last position at or before `position` whose byte the patch changed; 0 for none.
  std::int64_t LastChangeAtOrBefore(std::int64_t position) {
    for (auto block = changed_.upper_bound(position - 1); block != changed_.begin();) {
      --block;
      std::string was(block->second.size(), '\0');
      was.resize(original_.ReadAt(block->first, was.data(), was.size()));
      for (auto i = static_cast<std::int64_t>(std::min(was.size(), block->second.size())); i > 0;
           --i) {
        const std::int64_t at = block->first + i;  // the position of byte i - 1
        if (at <= position && was[static_cast<std::size_t>(i - 1)] !=
                                  block->second[static_cast<std::size_t>(i - 1)]) {
          return at;
        }
      }
    }
    return 0;
  }

 private:
  RandomAccessFile& original_;
  std::int64_t length_;
  const std::map<std::int64_t, std::string>& changed_;
};

// The positions of the listed bytes, in the order they are listed: runs of consecutive ones.
class ListedPositions {
 public:
  void Add(std::int64_t position) {
    if (!runs_.empty() && runs_.back().first + runs_.back().count == position) {
      ++runs_.back().count;
    } else {
      runs_.push_back({position, 1});
    }
    ++size_;
  }
  std::int64_t size() const { return size_; }
  // The position listed `index`-th, from 0, for an index below size(), read in order.
  std::int64_t At(std::int64_t index) {
    while (index >= run_index_ + runs_[run_].count) run_index_ += runs_[run_++].count;
    return runs_[run_].first + (index - run_index_);
  }

 private:
  struct Run {
    std::int64_t first;
    std::int64_t count;
  };
  std::vector<Run> runs_;
  std::int64_t size_ = 0;
  std::size_t run_ = 0;  // the run of the index read last
  std::int64_t run_index_ = 0;
};

// The positions the records of a walk start at, in their order: each the step from the one
// before in 7-bit groups, a byte or two for most records.
class StartTrail {
 public:
  void Add(std::int64_t position) {
    auto step = static_cast<std::uint64_t>(position - last_);
    constexpr unsigned kGroup = 7;
    constexpr std::uint64_t kMore = 0x80;
    for (; step >= kMore; step >>= kGroup)
      steps_.push_back(static_cast<std::uint8_t>(step | kMore));
    steps_.push_back(static_cast<std::uint8_t>(step));
    last_ = position;
    ++size_;
  }
  std::int64_t size() const { return size_; }
  // The next start, read in order from the first; as many times as size().
  std::int64_t Next() {
    constexpr unsigned kGroup = 7;
    constexpr std::uint8_t kMore = 0x80;
    std::uint64_t step = 0;
    for (unsigned shift = 0;; shift += kGroup) {
      const std::uint8_t group = steps_[read_++];
      step |= static_cast<std::uint64_t>(group & ~kMore) << shift;
      if ((group & kMore) == 0) break;
    }
    read_last_ += static_cast<std::int64_t>(step);
    return read_last_;
  }

 private:
  std::vector<std::uint8_t> steps_;
  std::int64_t last_ = 0;
  std::int64_t size_ = 0;
  std::size_t read_ = 0;
  std::int64_t read_last_ = 0;
};

// The patched file's listing must show its bytes where the edited listing shows them: the same
// positions listed, in the same order, in records that start where the edited listing's do. An edit
// of a byte that gives a record's type or length lists the records after it otherwise; it is
// refused, since the listing edited is not that of the file it would give.
class FramingCheck : public ByteCellSink, public RecordObserver {
 public:
  struct Done {};  // the positions of a shorter stretch's listing are all seen, at a turn's end
  struct Reframed {
    std::int64_t listed;   // the position the edited listing shows there; 0 for none
    std::int64_t patched;  // and the patched file's listing; 0 for none
    bool record = false;   // of a record's start, not of a byte
  };

  FramingCheck(ListedPositions& expected, StartTrail& starts, bool stretch)
      : expected_(expected), starts_(starts), stretch_(stretch) {}

  void RecordStarts(const DecodeContext& ctx) override {
    const std::int64_t patched = WholePosition(ctx.position);
    if (starts_seen_ == starts_.size()) throw Reframed{0, patched, true};
    ++starts_seen_;
    const std::int64_t listed = starts_.Next();
    if (listed != patched) throw Reframed{listed, patched, true};
  }

  void Cell(double position) override {
    const std::int64_t patched = WholePosition(position);
    if (seen_ == expected_.size()) throw Reframed{0, patched};
    const std::int64_t listed = expected_.At(seen_++);
    if (listed != patched) throw Reframed{listed, patched};
  }
  void RecordEnds(const DecodeContext&, double, RecordOutcome) override {
    if (stretch_ && seen_ == expected_.size()) throw Done{};
  }
  void Finish() {
    if (seen_ != expected_.size()) throw Reframed{expected_.At(seen_), 0};
    if (starts_seen_ != starts_.size()) throw Reframed{starts_.Next(), 0, true};
  }

 private:
  ListedPositions& expected_;
  StartTrail& starts_;
  std::int64_t starts_seen_ = 0;
  bool stretch_;
  std::int64_t seen_ = 0;
};

// The fault of an original that changed while it was patched: cut, grown or written over.
RunFailure ChangedWhilePatched(const std::string& original_name, std::int64_t length,
                               std::int64_t now) {
  if (now != length) {
    return RunFailure(original_name + " changed while it was patched: it had " +
                      std::to_string(length) + " bytes, now " + std::to_string(now));
  }
  return RunFailure(original_name + " changed while it was patched: its " + std::to_string(length) +
                    " bytes are not those it had when the patch began");
}

// A fault found in the edited listing, its cause not yet told for certain: the lines around it
// tell whether a line was deleted or added there (Diagnosed).
struct ListingFault {
  std::int64_t line = 0;           // of the edited listing
  std::int64_t column = 0;         // on it; 0 for none
  std::int64_t original_line = 0;  // the line of the original's listing compared there
  std::string cause;
  bool line_level = false;           // known already to be a line that is not the one there
  bool ended_at_line_start = false;  // the edited listing has ended where a line goes on
};

// The first digit of a byte's item "XX " in a listing.
constexpr std::int64_t kItem = 3;

// The listing of the original as the decode writes it, compared byte for byte with the edited
// one as it reaches its sink. Each listed byte's place in it is known from the byte cells; the
// ends of the walk's turns are the places where a listing of a shorter stretch ends. Where both
// hold the same bytes, runs of them are compared at once.
class Comparison : public ByteSink, public ByteCellSink, public RecordObserver {
 public:
  // Thrown once the edited listing has ended where a turn of the walk ends: the rest of the
  // walk is not needed.
  struct Ended {};

  Comparison(EditedListing& edited, PatchedCopy& copy, std::int64_t length)
      : edited_(edited), copy_(copy), length_(length) {}
  void set_channel(const TextChannel& channel) { channel_ = &channel; }
  // The positions of the bytes compared, in their order.
  ListedPositions& listed() { return listed_; }
  // And the positions its records start at.
  StartTrail& starts() { return starts_; }

  // The item "XX " has just been written; a line end may stand before it, or between its
  // digits and its blank, when the line was full.
  void Cell(double position) override {
    const auto line_end = static_cast<std::int64_t>(TextChannel::kFileLineEnd.size());
    std::int64_t end = Written();
    std::int64_t digits = channel_->column() >= kItem ? end - kItem : end - kItem - line_end;
    cells_.push_back({digits, WholePosition(position)});
    CompareHeld();
  }
  void RecordStarts(const DecodeContext& ctx) override {
    decoding_ = WholePosition(ctx.position);
    starts_.Add(decoding_);
  }
  void RecordEnds(const DecodeContext&, double from, RecordOutcome) override {
    turn_ends_.push_back({Written(), WholePosition(from)});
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
    blanks_.clear();  // the end of the listing ends its last line
    if (held_cr_) Compare('\r', offset_ - 1);
    if (edited_ended_ || edited_.OnlyLineEndsLeft(kMostLineEndsLeft)) return;
    int c = edited_.Get();
    while (c == '\n') c = edited_.Get();  // the fault is told at the line that goes on
    edited_.Fail("the listing goes on past the end of the listing of the file to patch");
  }

 private:
  struct CellPlace {
    std::int64_t offset;  // of its first digit in the original's listing
    std::int64_t position;
  };
  struct TurnEnd {
    std::int64_t offset;  // in the original's listing
    std::int64_t from;    // the position of the record decoded in the turn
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
    for (std::size_t i = 0; i < size;) {
      if (const std::size_t run = SameRun(data + i, size - i)) {
        i += run;
        continue;
      }
      CompareByte(data[i]);
      ++i;
      ++offset_;
    }
  }

  // The bytes from `data` on that the edited listing holds as they are, taken at once; none
  // while a blank, a CR or a byte's item is half compared. The run ends with a byte that is no
  // blank, CR, line end or first digit, so that what follows it is compared afresh.
  std::size_t SameRun(const char* data, std::size_t size) {
    if (held_cr_ || !blanks_.empty() || in_cell_ || edited_ended_) return 0;
    std::size_t run = edited_.Same(data, size);
    while (run > 0) {
      const char last = data[run - 1];
      if (!IsListingBlank(last) && last != '\r' && last != '\n' &&
          !IsFirstDigit(offset_ + static_cast<std::int64_t>(run) - 1)) {
        break;
      }
      --run;
    }
    if (run == 0) return 0;
    const std::int64_t end = offset_ + static_cast<std::int64_t>(run);
    // What the run leaves: the line it ends on, and whether a byte or a bar stands on it.
    const char* last_line = data;
    if (const auto line_ends = std::count(data, data + run, '\n')) {
      original_line_ += line_ends;
      last_line = data + run;
      while (last_line[-1] != '\n') --last_line;
      after_bar_ = line_has_bytes_ = false;
    }
    const std::int64_t line_offset = offset_ + (last_line - data);
    if (std::find(last_line, data + run, '|') != data + run) after_bar_ = true;
    while (!cells_.empty() && cells_.front().offset < end) {
      if (cells_.front().offset >= line_offset) line_has_bytes_ = true;
      after_cell_ = cells_.front().offset + kItem;
      listed_.Add(cells_.front().position);
      cells_.pop_front();
    }
    while (!turn_ends_.empty() && turn_ends_.front().offset < end) turn_ends_.pop_front();
    edited_.Skip(data, run);
    edited_at_line_start_ = false;
    offset_ = end;
    return run;
  }
  bool IsFirstDigit(std::int64_t offset) const {
    auto cell =
        std::lower_bound(cells_.begin(), cells_.end(), offset,
                         [](const CellPlace& place, std::int64_t at) { return place.offset < at; });
    return cell != cells_.end() && cell->offset == offset;
  }

  void CompareByte(char c) {
    if (held_cr_) {
      held_cr_ = false;
      // A CR LF is one line end, at the place of its CR.
      if (c == '\n') {
        Compare('\n', offset_ - 1);
        return;
      }
      Compare('\r', offset_ - 1);
    }
    // Blanks that end a line are not compared: editors remove and add them.
    if (IsListingBlank(c)) {
      if (blanks_.empty()) blanks_from_ = offset_;
      blanks_ += c;
      return;
    }
    if (!blanks_.empty()) {
      if (c != '\n' && c != '\r') {
        for (std::size_t k = 0; k < blanks_.size(); ++k) {
          Compare(blanks_[k], blanks_from_ + static_cast<std::int64_t>(k));
        }
      }
      blanks_.clear();
    }
    if (c == '\r') {
      held_cr_ = true;
      return;
    }
    Compare(c, offset_);
  }

  // One byte of the original's listing, from `offset` in it (before line ends are folded).
  void Compare(char r, std::int64_t offset) {
    compared_line_ = original_line_;
    if (r == '\n') ++original_line_;
    while (!turn_ends_.empty() && turn_ends_.front().offset < offset) turn_ends_.pop_front();
    const bool at_turn_end =
        !turn_ends_.empty() && turn_ends_.front().offset == offset && !in_cell_;
    if (edited_ended_) {
      AfterTheEditedEnd(r, at_turn_end);
      return;
    }
    bool first_digit = !cells_.empty() && cells_.front().offset == offset;
    int e = edited_.Get();
    // Line ends and blanks an editor left where the original's listing goes on: the edited one
    // has ended.
    if (e == '\n' && r != '\n' && !in_cell_ && edited_.OnlyLineEndsLeft(kMostLineEndsLeft - 1)) {
      e = EditedListing::kEnd;
    }
    if (e == EditedListing::kEnd) {
      edited_ended_ = true;
      AfterTheEditedEnd(r, at_turn_end);
      return;
    }
    const bool was_at_line_start = edited_at_line_start_;
    edited_at_line_start_ = e == '\n';
    if (first_digit) {
      cell_ = cells_.front();
      cells_.pop_front();
      listed_.Add(cell_.position);
      after_cell_ = cell_.offset + kItem;
      first_ = {r, static_cast<char>(e)};
      in_cell_ = true;
      line_has_bytes_ = true;
      return;
    }
    if (in_cell_) {
      in_cell_ = false;
      CompareCell(first_.first, r, first_.second, static_cast<char>(e));
      return;
    }
    if (static_cast<char>(e) == r) {
      if (r == '|') after_bar_ = true;
      if (r == '\n') after_bar_ = line_has_bytes_ = false;
      return;
    }
    Differs(r, static_cast<char>(e), offset, was_at_line_start);
  }

  // The edited listing has ended: where a turn of the walk ends, it is the listing of a shorter
  // stretch; the original's blanks and line ends may still come before that.
  void AfterTheEditedEnd(char r, bool at_turn_end) {
    if (at_turn_end) throw Ended{};
    if (r == '\n' || IsListingBlank(r)) return;
    ListingFault fault = Fault("the listing ends inside a record; is the line cut short?");
    fault.column = 0;
    fault.ended_at_line_start = edited_at_line_start_;
    throw fault;
  }

  // The record whose part of the listing is being compared.
  std::int64_t RecordAtHand() const {
    return turn_ends_.empty() ? decoding_ : turn_ends_.front().from;
  }

  // A fault at the byte given last, or `back` bytes before it on its line.
  ListingFault Fault(std::string cause, int back = 0) const {
    ListingFault fault;
    fault.line = edited_.line();
    fault.column = edited_.column() - back;
    fault.original_line = compared_line_;
    fault.cause = std::move(cause);
    return fault;
  }

  // A byte other than a listed byte's digits differs: the fault, with its cause where it shows.
  [[noreturn]] void Differs(char r, char e, std::int64_t offset, bool at_line_start) {
    constexpr unsigned char kFirstHigh = 0x80;
    constexpr unsigned char kFirstUtf8Lead = 0xC0;
    if (static_cast<unsigned char>(r) >= kFirstHigh &&
        static_cast<unsigned char>(e) >= kFirstUtf8Lead) {
      throw Fault(
          "the listing's text was re-encoded: its code page 437 bytes (such as the solid "
          "blocks of byte 219) are UTF-8 here; edit it as code page 437 (vim ++enc=cp437) or "
          "turn it back with iconv -f UTF-8 -t CP437");
    }
    if (offset == after_cell_ && HexDigitValue(e) && !HexDigitValue(r)) {
      throw Fault(
          "a byte added after the record's bytes would run into the next record's position");
    }
    if (after_bar_) {
      throw Fault("the description of the record at position " + std::to_string(RecordAtHand()) +
                  " was edited; only the two hexadecimal digits of a byte change the file");
    }
    ListingFault fault = Fault(
        "the line differs from the listing of the file to patch; only the two hexadecimal "
        "digits of a byte may be changed");
    fault.line_level = at_line_start || !line_has_bytes_ || r == '\n' || e == '\n';
    throw fault;
  }

  void CompareCell(char r1, char r2, char e1, char e2) {
    std::optional<char> before = HexByteValue(r1, r2);
    std::optional<char> after = HexByteValue(e1, e2);
    if (!after) {
      ListingFault fault = Fault("'" + std::string{e1, e2} + "' is not two hexadecimal digits", 1);
      // A line that begins with another line's text in place of its bytes is not this line.
      fault.line_level = fault.column == 1;
      throw fault;
    }
    if (after == before) return;
    if (cell_.position > length_) {
      throw Fault("the byte at position " + std::to_string(cell_.position) +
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
  std::deque<TurnEnd> turn_ends_;
  std::string blanks_;  // blanks of the original's listing held until what follows them shows
  std::int64_t blanks_from_ = 0;
  bool edited_ended_ = false;
  bool edited_at_line_start_ = true;  // the edited listing's last byte given ended a line
  bool after_bar_ = false;            // the bytes compared are a description's
  bool line_has_bytes_ = false;       // a listed byte stood on the line so far
  std::int64_t decoding_ = 0;         // the position of the record being decoded
  // The original's listing begins at its second line, the start's.
  std::int64_t original_line_ = 2;  // of the next byte compared
  std::int64_t compared_line_ = 2;  // of the byte compared last
  CellPlace cell_{};
  std::int64_t after_cell_ = -1;   // the offset after the last cell's item
  std::pair<char, char> first_{};  // the first digits of the current cell: original, edited
  bool in_cell_ = false;
  ListedPositions listed_;
  StartTrail starts_;
};

// A header number: where it stands on its line (its column, from 1) and its text.
struct HeaderNumber {
  std::int64_t column = 0;
  std::string text;
};

// The number after `opening` in a header line, up to the next blank; none when the opening is
// not there.
std::optional<HeaderNumber> NumberAfter(const std::string& line, std::string_view opening) {
  std::size_t at = line.find(opening);
  if (at == std::string::npos) return std::nullopt;
  at += opening.size();
  while (at < line.size() && IsListingBlank(line[at])) ++at;
  std::size_t end = at;
  while (end < line.size() && !IsListingBlank(line[end])) ++end;
  if (end == at) return std::nullopt;
  return HeaderNumber{static_cast<std::int64_t>(at) + 1, line.substr(at, end - at)};
}

// A whole number in plain digits from `lowest` to kLastWholePosition; none for anything else.
std::optional<std::int64_t> PlainWhole(std::string_view text, std::int64_t lowest) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.front() == '-' || value < lowest ||
      value > kLastWholePosition) {
    return std::nullopt;
  }
  return value;
}

// The position of a record line's prefix, from its "$" hexadecimal form, which is exact where
// the decimal one is not: "%12,345,679  $BC614F | ...". None for any other line.
std::optional<std::int64_t> PrefixPosition(const std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && IsListingBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '%') ++at;
  std::size_t digits = at;
  while (at < line.size() &&
         (std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == ',')) {
    ++at;
  }
  if (at == digits) return std::nullopt;
  while (at < line.size() && IsListingBlank(line[at])) ++at;
  if (at == line.size() || line[at] != '$') return std::nullopt;
  std::size_t hex = ++at;
  std::int64_t value = 0;
  for (; at < line.size() && HexDigitValue(line[at]); ++at) {
    if (value > kLastWholePosition) return std::nullopt;
    value = value * kHexBase + *HexDigitValue(line[at]);
  }
  if (at == hex || value < 1 || value > kLastWholePosition) return std::nullopt;
  return value;
}

// The length the header's first line names, which must be the original's.
void CheckListedLength(EditedListing& edited, const std::string& head, std::int64_t length,
                       const std::string& original_name) {
  std::size_t name_at = head.find(kDecodeFor);
  std::optional<HeaderNumber> number = NumberAfter(head, kLengthOfFile);
  if (name_at == std::string::npos || !number) {
    edited.Fail("no listing header (\"... Decode for NAME ... Length of File N\")");
  }
  std::optional<std::int64_t> listed = PlainWhole(number->text, 0);
  if (!listed) {
    edited.Fail("column " + std::to_string(number->column) + ": the length " +
                number->text.substr(0, 40) +
                " is not a whole number of bytes from 0 to 2147483647");
  }
  if (*listed == length) return;
  std::size_t name = name_at + kDecodeFor.size();
  std::string listed_name = head.substr(name, head.find_first_of(" \t", name) - name);
  edited.Fail("the listing is of " + listed_name + ", a file of " + std::to_string(*listed) +
              " bytes; " + original_name + " has " + std::to_string(length) +
              ": is it the listing of another file?");
}

// The start of the listing: the header's number when it is exact, otherwise the "$" form of the
// first record line's position, which the header's single-precision number must round to.
double ReadStart(RandomAccessFile& listing, const std::string& listing_name, std::int64_t length,
                 const std::string& original_name) {
  EditedListing lines(listing, listing_name);
  std::string line;
  lines.Line(line);
  lines.Line(line);
  std::optional<HeaderNumber> number = NumberAfter(line, kStartingAt);
  if (!number) lines.Fail("no start position (\"Starting @ N\")");
  const std::string column = "column " + std::to_string(number->column) + ": ";
  if (std::optional<std::int64_t> exact = PlainWhole(number->text, 1)) {
    // Past the end, a listing shows only the zeros read there: nothing to patch.
    if (*exact > length) {
      lines.Fail(column + "the start " + number->text + " lies past the end of " + original_name +
                 " (" + std::to_string(length) + " bytes)");
    }
    return static_cast<double>(*exact);
  }
  char* end = nullptr;
  double header = std::strtod(number->text.c_str(), &end);
  if (end != number->text.c_str() + number->text.size() || !std::isfinite(header) ||
      !(header >= 1) || header > static_cast<double>(kLastWholePosition) * 2) {
    lines.Fail(column + "the start " + number->text.substr(0, 40) +
               " is not a position from 1 to 2147483647");
  }
  const std::int64_t header_line = lines.line();
  while (lines.Line(line)) {
    if (std::optional<std::int64_t> position = PrefixPosition(line)) {
      // The header shows seven significant digits.
      constexpr double kHeaderPrecision = 1e-6;
      if (std::abs(static_cast<double>(*position) - header) > header * kHeaderPrecision) {
        lines.Fail("the first record's position, " + std::to_string(*position) +
                   ", is not the start " + number->text + " of line " +
                   std::to_string(header_line));
      }
      return static_cast<double>(*position);
    }
  }
  lines.Fail("no record line gives the exact start (\"%12,345,679  $BC614F | ...\")");
}

// The original's listing after its first line, as the decode writes it, to `channel`.
void ListOriginal(DecodeContext& ctx, TextChannel& channel, double start,
                  std::initializer_list<RecordObserver*> observers) {
  DiscardSink discard;  // what the decoders would show on the dialogue's screen
  TextChannel screen(discard, kListingWidth, TextChannel::kConsoleLineEnd);
  WriteStartLine(channel, start);
  WriteRecordsOpening(ctx, channel, screen);
  WalkRecords(ctx, observers);
  channel.Flush();
}

// A line of a listing as an editor may have saved it: without its CR and the blanks that end it.
std::string Trimmed(std::string line) {
  while (!line.empty() && (IsListingBlank(line.back()) || line.back() == '\r')) line.pop_back();
  return line;
}

// Two lines of a listing from line `wanted` on, and the position of the last record line at or
// before it: the record whose line it is (none in the listing's opening).
struct LinesAt {
  std::optional<std::string> line;
  std::optional<std::string> next;
  std::optional<std::int64_t> owner;
};

// Keeps the lines the original's listing has from `wanted` on, its first line being `first`.
class LineCapture : public ByteSink {
 public:
  struct Captured {};  // thrown once both lines are kept
  LineCapture(std::int64_t wanted, std::int64_t first) : wanted_(wanted), number_(first) {}

  void Write(const char* data, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] != '\n') {
        if (number_ <= wanted_ + 1) text_ += data[i];
        continue;
      }
      EndLine();
      if (number_ > wanted_ + 1) throw Captured{};
    }
  }
  // The last line, when no line end ends it.
  LinesAt Finish() {
    if (!text_.empty()) EndLine();
    return lines_;
  }

 private:
  void EndLine() {
    if (number_ <= wanted_) {
      if (std::optional<std::int64_t> position = PrefixPosition(text_)) lines_.owner = position;
    }
    if (number_ == wanted_) lines_.line = Trimmed(text_);
    if (number_ == wanted_ + 1) lines_.next = Trimmed(text_);
    text_.clear();
    ++number_;
  }

  std::int64_t wanted_;
  std::int64_t number_;
  std::string text_;
  LinesAt lines_;
};

// The edited listing's lines `wanted` and the one after it.
LinesAt EditedLinesAt(RandomAccessFile& listing, const std::string& listing_name,
                      std::int64_t wanted) {
  EditedListing edited(listing, listing_name);
  LinesAt lines;
  std::string line;
  for (std::int64_t number = 1; number <= wanted + 1; ++number) {
    const bool ended = !edited.Line(line);
    if (ended && line.empty()) break;
    if (number == wanted) lines.line = line;
    if (number == wanted + 1) lines.next = line;
    if (ended) break;
  }
  return lines;
}

// The fault told with its cause: where the edited line is the original's next one, or the next
// edited line the original's, a line was deleted or added; the record is the one whose line the
// original's listing has there.
RunFailure Diagnosed(const ListingFault& fault, const LinesAt& original, const LinesAt& edited,
                     const std::string& listing_name) {
  const std::string owner = original.owner
                                ? "the record at position " + std::to_string(*original.owner)
                                : std::string("the listing's opening");
  if (fault.ended_at_line_start && original.line) {
    return RunFailure(listing_name + ":" + std::to_string(fault.original_line) +
                      ": the listing ends before the line of " + owner +
                      " that the listing of the file to patch has here: was a line deleted, or "
                      "the listing cut short?");
  }
  std::string where = listing_name + ":" + std::to_string(fault.line) + ": ";
  if (fault.column > 0) where += "column " + std::to_string(fault.column) + ": ";
  const bool deleted = original.next && edited.line && *edited.line == *original.next;
  const bool added = edited.next && original.line && *edited.next == *original.line;
  if (fault.line_level || deleted || added) {
    return RunFailure(where + "this line is not the line of " + owner +
                      " that the listing of the file to patch has here: was a line deleted or "
                      "added?");
  }
  return RunFailure(where + fault.cause);
}

// The fault of an edit that lists the patched file otherwise than the edited listing shows it.
RunFailure Reframing(const FramingCheck::Reframed& reframed, PatchedView& patched,
                     const std::string& listing_name) {
  auto shown = [&](std::int64_t position) {
    const std::string what = reframed.record ? "record" : "byte";
    return position == 0 ? "no " + what : "the " + what + " at " + std::to_string(position);
  };
  const std::int64_t from = std::max(reframed.listed, reframed.patched);
  return RunFailure(listing_name + ": the byte edited at position " +
                    std::to_string(patched.LastChangeAtOrBefore(from)) +
                    " changes how the bytes after it are read: where this listing shows " +
                    shown(reframed.listed) + ", the patched file's listing would show " +
                    shown(reframed.patched) +
                    "; only edits that keep each record's type and length can be patched (edit "
                    "its JSON Lines and use --rebuild)");
}

}  // namespace

PatchOutcome PatchFromListing(RandomAccessFile& original, const std::string& original_name,
                              SceneryKind kind, RandomAccessFile& listing,
                              const std::string& listing_name, ByteSink& out) {
  const std::int64_t length = original.Size();
  // The original's bytes as the patch begins: a change to them while it runs is no fault of the
  // listing, and no copy is made of bytes that the listing was not checked against.
  const std::string began = FileSha256(original, length);
  EditedListing edited(listing, listing_name);
  // The first line holds the date, the time and the name of the run, which differ; only the
  // length must be that of the original.
  std::string head;
  if (!edited.Line(head)) {
    edited.Fail("no listing header (\"... Decode for NAME ... Length of File N\")");
  }
  CheckListedLength(edited, head, length, original_name);
  // The start is read from the opening, which the comparison then reads again as a whole.
  const double start = ReadStart(listing, listing_name, length, original_name);

  PatchedCopy copy(original, length, out);
  Comparison comparison(edited, copy, length);
  TextChannel channel(comparison, kListingWidth, TextChannel::kFileLineEnd);
  comparison.set_channel(channel);
  auto set_up = [&](DecodeContext& decode) {
    decode.position = start;
    decode.stop_position = static_cast<double>(length);
  };
  SceneryReader reader(original, length);
  DecodeContext ctx(reader, channel, kind);
  set_up(ctx);
  ctx.byte_cells = &comparison;
  // A listing that differs from an original changed meanwhile is no fault of the listing.
  auto check_unchanged = [&] {
    std::int64_t now = original.Size();
    if (now != length || reader.shrunk_to() || FileSha256(original, length) != began) {
      throw ChangedWhilePatched(original_name, length, now);
    }
  };
  PatchOutcome outcome;
  try {
    bool stretch = false;
    try {
      ListOriginal(ctx, channel, start, {&comparison});
      comparison.Finish();
    } catch (const Comparison::Ended&) {
      // The edited listing is of a shorter stretch, and it has ended where a run's listing ends.
      stretch = true;
    }
    outcome = copy.Finish();
    if (outcome.changed > 0) {
      // The patched file's own listing, its bytes listed where the edited one lists them.
      PatchedView patched(original, length, copy.changed_blocks());
      FramingCheck framing(comparison.listed(), comparison.starts(), stretch);
      DiscardSink discard;
      TextChannel listing(discard, kListingWidth, TextChannel::kFileLineEnd);
      SceneryReader patched_reader(patched, length);
      DecodeContext patched_ctx(patched_reader, listing, kind);
      set_up(patched_ctx);
      patched_ctx.byte_cells = &framing;
      try {
        ListOriginal(patched_ctx, listing, start, {&framing});
        framing.Finish();
      } catch (const FramingCheck::Done&) {
      } catch (const FramingCheck::Reframed& reframed) {
        check_unchanged();
        throw Reframing(reframed, patched, listing_name);
      }
    }
  } catch (const ListingFault& fault) {
    check_unchanged();
    // The original's listing again, up to the lines that tell the fault's cause.
    LineCapture capture(fault.original_line, 2);
    TextChannel captured(capture, kListingWidth, TextChannel::kFileLineEnd);
    SceneryReader again(original, length);
    DecodeContext capture_ctx(again, captured, kind);
    set_up(capture_ctx);
    try {
      ListOriginal(capture_ctx, captured, start, {});
    } catch (const LineCapture::Captured&) {
    }
    throw Diagnosed(fault, capture.Finish(), EditedLinesAt(listing, listing_name, fault.line),
                    listing_name);
  } catch (const RunFailure& failure) {
    check_unchanged();
    // A fault of the decode itself, such as a position beyond the last: named where it stopped.
    std::string message = failure.what();
    if (!message.starts_with(listing_name + ":")) edited.Fail(message);
    throw;
  }
  const std::int64_t now = original.Size();
  if (now != length || copy.ReadSha256() != began) {
    throw ChangedWhilePatched(original_name, length, now);
  }
  return outcome;
}

}  // namespace terravex
