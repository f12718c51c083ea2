#include "output/patch.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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
constexpr int kEnd = -1;
// The line ends an edited listing may hold after the original's has ended: the final line end
// an editor adds, and one last line of blanks only.
constexpr int kMostLineEndsLeft = 2;

bool IsBlank(int c) {
  return c == ' ' || c == '\t';
}

// The edited listing, byte by byte, as an editor may have saved it: each CR LF read as LF, a CR
// that ends the file as well, and the blanks that end a line left out. It knows the line and
// column of the byte it gave last.
class EditedListing {
 public:
  EditedListing(RandomAccessFile& file, const std::string& name)
      : file_(file), name_(name), block_(kBlock) {}

  int Get() {
    Placed placed = Front();
    ahead_.pop_front();
    line_ = placed.line;
    column_ = placed.column;
    return placed.c;
  }
  int Peek() { return Front().c; }
  // Whether nothing is left but blanks and at most `most` line ends.
  bool OnlyLineEndsLeft(int most) {
    int line_ends = 0;
    for (std::size_t i = 0;; ++i) {
      if (i == ahead_.size()) ahead_.push_back(Read());
      const int c = ahead_[i].c;
      if (c == kEnd) return true;
      if (IsBlank(c)) continue;
      if (c != '\n' || ++line_ends > most) return false;
    }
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
  std::int64_t column() const { return column_; }
  const std::string& name() const { return name_; }
  [[noreturn]] void Fail(std::string_view what) const {
    throw RunFailure(name_ + ":" + std::to_string(line_) + ": " + std::string(what));
  }
  // A fault at the byte given last, or `back` bytes before it on its line.
  [[noreturn]] void FailAtColumn(std::string_view what, int back = 0) const {
    Fail("column " + std::to_string(column_ - back) + ": " + std::string(what));
  }

 private:
  // A byte with the place it stands at.
  struct Placed {
    int c;
    std::int64_t line;
    std::int64_t column;
  };

  // The next byte to give; a run of blanks before a line end or the end is dropped first.
  const Placed& Front() {
    if (ahead_.empty()) ahead_.push_back(Read());
    if (!IsBlank(ahead_.front().c)) return ahead_.front();
    std::size_t after = 0;  // the first byte after the run
    for (;;) {
      while (after < ahead_.size() && IsBlank(ahead_[after].c)) ++after;
      if (after < ahead_.size()) break;
      ahead_.push_back(Read());
    }
    if (ahead_[after].c == '\n' || ahead_[after].c == kEnd) {
      ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(after));
    }
    return ahead_.front();
  }

  Placed Read() {
    int c = Raw();
    if (c == '\r' && PeekRaw() == '\n') c = Raw();
    // A line end converted to CR LF and back may leave the last line ending in a bare CR.
    if (c == '\r' && PeekRaw() == kEnd) c = '\n';
    if (c == kEnd) return {kEnd, read_line_, read_column_};
    if (read_at_line_end_) {
      ++read_line_;
      read_column_ = 0;
    }
    ++read_column_;
    read_at_line_end_ = c == '\n';
    return {c, read_line_, read_column_};
  }
  int Raw() {
    if (taken_ == filled_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(block_[taken_++]);
  }
  int PeekRaw() {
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
  std::deque<Placed> ahead_;
  std::int64_t read_line_ = 1;
  std::int64_t read_column_ = 0;
  bool read_at_line_end_ = false;
  std::int64_t line_ = 1;
  std::int64_t column_ = 0;
};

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
  }
  PatchOutcome Finish() {
    while (block_end_ < length_) NextBlock();
    WriteBlock();
    return {block_end_, changed_};
  }
  // The digest of the original's bytes as they were read; once, after Finish.
  std::string ReadSha256() { return read_digest_.HexDigest(); }

 private:
  void WriteBlock() {
    if (block_end_ > block_start_) {
      out_.Write(block_.data(), static_cast<std::size_t>(block_end_ - block_start_));
    }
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
  Sha256 read_digest_;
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
  void RecordStarts(const DecodeContext& ctx) override {
    decoding_ = WholePosition(ctx.position);
    turn_start_ = {LineStart(), Written()};
  }
  void RecordEnds(const DecodeContext&, double from, RecordOutcome) override {
    turn_ends_.push_back({turn_start_, Written(), LineStart(), WholePosition(from)});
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
  // Where a turn of the walk starts in the original's listing, and where the line that its
  // record's position prefix opens starts.
  struct TurnStart {
    std::int64_t line = 0;
    std::int64_t offset = 0;
  };
  struct TurnEnd {
    TurnStart start;
    std::int64_t offset;     // in the original's listing
    std::int64_t next_line;  // the start of the line that the next record's prefix opens
    std::int64_t from;       // the position of the record decoded in the turn
  };

  std::int64_t Written() const {
    return offset_ + static_cast<std::int64_t>(held_.size() + channel_->pending());
  }
  std::int64_t LineStart() const { return Written() - channel_->column(); }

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
      // Blanks that end a line are not compared: editors remove and add them.
      if (IsBlank(c)) {
        if (blanks_.empty()) blanks_from_ = offset_;
        blanks_ += c;
        continue;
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
        continue;
      }
      Compare(c, offset_);
    }
  }

  // One byte of the original's listing, from `offset` in it (before line ends are folded).
  void Compare(char r, std::int64_t offset) {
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
      e = kEnd;
    }
    if (e == kEnd) {
      edited_ended_ = true;
      AfterTheEditedEnd(r, at_turn_end);
      return;
    }
    if (first_digit) {
      cell_ = cells_.front();
      cells_.pop_front();
      first_ = {r, static_cast<char>(e)};
      in_cell_ = true;
      line_has_bytes_ = true;
      return;
    }
    if (in_cell_) {
      in_cell_ = false;
      since_cell_ = 0;
      CompareCell(first_.first, r, first_.second, static_cast<char>(e));
      return;
    }
    ++since_cell_;
    if (static_cast<char>(e) == r) {
      if (r == '|') after_bar_ = true;
      if (r == '\n') after_bar_ = line_has_bytes_ = false;
      return;
    }
    Differs(r, static_cast<char>(e), offset);
  }

  // The edited listing has ended: where a turn of the walk ends, it is the listing of a shorter
  // stretch; the original's blanks and line ends may still come before that.
  void AfterTheEditedEnd(char r, bool at_turn_end) {
    if (at_turn_end) throw Ended{};
    if (r == '\n' || IsBlank(r)) return;
    edited_.Fail("the listing ends inside a record; is the line cut short?");
  }

  // The record whose part of the listing is being compared.
  std::int64_t RecordAtHand() const {
    return turn_ends_.empty() ? decoding_ : turn_ends_.front().from;
  }

  // The record whose lines hold the byte at `offset` of the original's listing; none for the
  // listing's opening. A record's position prefix opens its first line before its turn starts:
  // at the end of the turn before, or for the first record before the walk.
  std::optional<std::int64_t> RecordOfLine(std::int64_t offset) const {
    if (turn_ends_.empty()) {
      if (decoding_ == 0 || offset < turn_start_.line) return std::nullopt;
      return decoding_;
    }
    const TurnEnd& turn = turn_ends_.front();  // the first that ends at `offset` or after
    if (offset < turn.start.line) return std::nullopt;
    if (offset < turn.next_line) return turn.from;
    return turn_ends_.size() >= 2 ? turn_ends_[1].from : decoding_;
  }

  // A byte other than a listed byte's digits differs: the fault, with its cause where it shows.
  [[noreturn]] void Differs(char r, char e, std::int64_t offset) {
    constexpr unsigned char kFirstHigh = 0x80;
    constexpr unsigned char kFirstUtf8Lead = 0xC0;
    const std::string record = "the record at position " + std::to_string(RecordAtHand());
    if (static_cast<unsigned char>(r) >= kFirstHigh &&
        static_cast<unsigned char>(e) >= kFirstUtf8Lead) {
      edited_.FailAtColumn(
          "the listing's text was re-encoded: its code page 437 bytes (such as the solid "
          "blocks of byte 219) are UTF-8 here; edit it as code page 437 (vim ++enc=cp437) or "
          "turn it back with iconv -f UTF-8 -t CP437");
    }
    if (since_cell_ == 2 && HexDigitValue(e) && !HexDigitValue(r)) {
      edited_.FailAtColumn(
          "a byte added after the record's bytes would run into the next record's position");
    }
    if (after_bar_) {
      edited_.FailAtColumn("the description of " + record +
                           " was edited; only the two hexadecimal digits of a byte change the "
                           "file");
    }
    if (!line_has_bytes_ || r == '\n' || e == '\n') {
      std::optional<std::int64_t> owner = RecordOfLine(offset);
      edited_.FailAtColumn("this line is not the line of " +
                           (owner ? "the record at position " + std::to_string(*owner)
                                  : std::string("the listing's opening")) +
                           " that the listing of the file to patch has here: was a line deleted "
                           "or added?");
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
                               " lies past the end of the file to patch (" +
                               std::to_string(length_) + " bytes)",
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
  bool after_bar_ = false;       // the bytes compared are a description's
  bool line_has_bytes_ = false;  // a listed byte stood on the line so far
  std::int64_t decoding_ = 0;    // the position of the record being decoded
  TurnStart turn_start_;         // of the record being decoded
  CellPlace cell_{};
  std::pair<char, char> first_{};  // the first digits of the current cell: original, edited
  bool in_cell_ = false;
  int since_cell_ = 0;  // bytes compared since the last cell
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
  while (at < line.size() && IsBlank(line[at])) ++at;
  std::size_t end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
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
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '%') ++at;
  std::size_t digits = at;
  while (at < line.size() &&
         (std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == ',')) {
    ++at;
  }
  if (at == digits) return std::nullopt;
  while (at < line.size() && IsBlank(line[at])) ++at;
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
  DiscardSink discard;  // what the decoders would show on the dialogue's screen
  TextChannel screen(discard, kListingWidth, TextChannel::kConsoleLineEnd);
  SceneryReader reader(original, length);
  DecodeContext ctx(reader, channel, kind);
  ctx.position = start;
  ctx.stop_position = static_cast<double>(length);
  ctx.byte_cells = &comparison;
  PatchOutcome outcome;
  try {
    try {
      // The listing's opening after its first line, as the decode writes it.
      WriteStartLine(channel, start);
      WriteRecordsOpening(ctx, channel, screen);
      WalkRecords(ctx, {&comparison});
      channel.Flush();
      comparison.Finish();
    } catch (const Comparison::Ended&) {
      // The edited listing is of a shorter stretch, and it has ended where a run's listing ends.
    }
    outcome = copy.Finish();
  } catch (const RunFailure& failure) {
    // A listing that differs from an original changed meanwhile is no fault of the listing.
    std::int64_t now = original.Size();
    if (now != length || reader.shrunk_to() || FileSha256(original, length) != began) {
      throw ChangedWhilePatched(original_name, length, now);
    }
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
