// A text channel: the console, the listing file or the map file. It owns a byte buffer, its
// current column, its line width and its line end, and every character of every output goes
// through its writing operations, which keep the column rules (fit, zones, tabs).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "text/byte_sink.h"
#include "text/number.h"
#include "text/number_text.h"
#include "text/print_template.h"
#include "text/short_copy.h"

namespace terravex {

class TextChannel {
 public:
  static constexpr std::string_view kFileLineEnd = "\r\n";
  static constexpr std::string_view kConsoleLineEnd = "\n";
  static constexpr int kZoneWidth = 14;
  // The buffer goes to the sink in blocks of exactly this size, the rest kept for the next:
  // on a long listing 256 KiB blocks cost the kernel a fifth less than 64 KiB ones, and whole
  // page-aligned blocks at page-aligned file offsets less again.
  static constexpr std::size_t kFlushThreshold = 256 * 1024;
  // The buffer starts on a page, so that every block handed on does.
  static constexpr std::size_t kBufferAlignment = 4096;

  TextChannel(ByteSink& sink, int width, std::string_view line_end);
  ~TextChannel();  // does not flush: a run flushes explicitly so that failures are reported
  TextChannel(const TextChannel&) = delete;
  TextChannel& operator=(const TextChannel&) = delete;

  int width() const { return width_; }
  int column() const { return column_; }
  // The bytes written but not yet handed to the sink.
  std::size_t pending() const { return size_; }

  // A plain item: the fit rule, then the text unchanged.
  void WriteText(std::string_view text) {
    // The usual item: a short printable text that fits in the rest of the line.
    const std::size_t n = text.size();
    if (n < kShortItem && std::int64_t{column_} + static_cast<std::int64_t>(n) <= width_ &&
        !HasControlCode(text)) {
      CopyShort(SpaceAtEnd(n), text.data(), n);
      column_ += static_cast<int>(n);
      Appended(n);
      return;
    }
    WriteTextSlow(text);
  }
  // A plain item: NumberText of the value and one space, under the fit rule.
  void WriteNumber(Number value);
  // Bytes as two hexadecimal digits and a blank each, every digit pair and every blank a plain
  // item of its own (so a long run of bytes breaks by the fit rule, even before a blank).
  void WriteByteItems(const std::uint8_t* bytes, std::size_t count) {
    // The usual run of a record's bytes, whose items all fit in the rest of the line: each
    // byte's digits and blank go out in one move of four, the fourth covered by the next.
    if (count <= kInlineByteItems &&
        std::int64_t{column_} + static_cast<std::int64_t>(kByteItemsLength * count) <= width_) {
      const std::size_t length = kByteItemsLength * count;
      char* out = SpaceAtEnd(length + kByteItemStride - kByteItemsLength);
      for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(out + kByteItemsLength * i, &kByteItems[kByteItemStride * bytes[i]],
                    kByteItemStride);
      }
      column_ += static_cast<int>(length);
      Appended(length);
      return;
    }
    WriteByteItemsSlow(bytes, count);
  }
  // Advance to the next print zone, or end the line when that zone would not fit.
  void NextZone();
  void EndLine() {
    // A line end is one or two bytes; either way the next line starts at column 0.
    char* out = SpaceAtEnd(line_end_.size());
    out[0] = line_end_[0];
    if (line_end_.size() > 1) out[1] = line_end_[1];
    column_ = 0;
    Appended(line_end_.size());
  }
  // Move to column n, counted from 1; n beyond the width is taken modulo the width.
  void TabTo(std::int64_t n) {
    // The usual tab: a few blanks forward on the same line, laid down in one fixed move.
    const std::int64_t blanks = n - 1 - column_;
    if (n > 0 && n <= width_ && blanks >= 0 && blanks <= static_cast<std::int64_t>(kBlankRun)) {
      std::memcpy(SpaceAtEnd(kBlankRun), kBlanks.data(), kBlankRun);
      column_ += static_cast<int>(blanks);
      Appended(static_cast<std::size_t>(blanks));
      return;
    }
    TabToSlow(n);
  }
  // Writes the values through the template, never broken, then a line end if asked.
  void WriteTemplate(const PrintTemplate& tpl, std::initializer_list<TemplateValue> values,
                     bool line_end = false);
  // The same for a template of digit fields alone, filled with numbers.
  void WriteTemplate(const PrintTemplate& tpl, std::initializer_list<Number> values,
                     bool line_end = false);

  // Text written as it stands, outside the fit rule (a directory entry is never moved by it).
  void WriteUnbroken(std::string_view text) { Append(text); }
  // Room for printable text that a fast path composes exactly as the fit and zone rules would;
  // EndComposed keeps the `length` (at most `room`) written there.
  char* BeginComposed(std::size_t room) { return SpaceAtEnd(room); }
  void EndComposed(std::size_t length) {
    column_ += static_cast<int>(length);
    Appended(length);
  }
  // The line was ended outside the channel: the Enter of an answer moved the cursor.
  void LineEndedOutside() { column_ = 0; }

  // Sends the buffered bytes to the sink.
  void Flush();
  // How many bytes were written in all, sent to the sink or still buffered.
  std::uint64_t written() const { return sent_ + size_; }

  // Copies what is written from now on (a record's listed text); with no copy open this costs
  // nothing, and an open copy takes bytes only when the buffer goes to the sink.
  void StartCopy() {
    copy_.clear();
    copy_from_ = size_;
    copying_ = true;
  }
  // How many bytes were written since StartCopy, while the copy is open.
  std::size_t copy_length() const { return copy_.size() + (size_ - copy_from_); }
  // Everything written since StartCopy; valid until the next write.
  std::string_view StopCopy() {
    copying_ = false;
    std::string_view pending(buffer_.get() + copy_from_, size_ - copy_from_);
    if (copy_.empty()) return pending;
    copy_.append(pending);
    return copy_;
  }

 private:
  // A byte item: two hexadecimal digits, then the blank.
  static constexpr std::size_t kByteItemsLength = 3;
  // Runs of at most this many bytes take the inline path of WriteByteItems.
  static constexpr std::size_t kInlineByteItems = 24;
  // The two digits and the blank of every byte, four bytes apart so each goes out in one move.
  static constexpr std::size_t kByteItemStride = 4;
  static constexpr std::array<char, 256 * kByteItemStride> kByteItems = [] {
    std::array<char, 256 * kByteItemStride> items{};
    for (std::size_t b = 0; b < 256; ++b) {
      HexByteDigits(static_cast<std::uint8_t>(b), &items[kByteItemStride * b]);
      items[kByteItemStride * b + 2] = ' ';
      items[kByteItemStride * b + 3] = ' ';
    }
    return items;
  }();
  // Texts shorter than this take the inline path of WriteText, copied by moves of at most 8.
  static constexpr std::size_t kShortItem = 16;
  // Texts up to this long that fit are copied by two moves in WriteTextSlow.
  static constexpr std::size_t kMediumItem = 32;
  // The longest run of blanks a tab lays down in one move.
  static constexpr std::size_t kBlankRun = 64;
  static constexpr std::array<char, kBlankRun> kBlanks = [] {
    std::array<char, kBlankRun> blanks{};
    blanks.fill(' ');
    return blanks;
  }();

  // True when the text holds a code below 32: eight bytes are tested at a time, the last eight
  // (or four) overlapping the ones before.
  static bool HasControlCode(std::string_view bytes) {
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    if (n >= 8) {
      std::size_t i = 0;
      for (; i + 8 <= n; i += 8) {
        if (HasCodeBelow32(Load<std::uint64_t>(p + i))) return true;
      }
      return i != n && HasCodeBelow32(Load<std::uint64_t>(p + n - 8));
    }
    if (n >= 4) {
      return HasCodeBelow32(Load<std::uint32_t>(p)) ||
             HasCodeBelow32(Load<std::uint32_t>(p + n - 4));
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<unsigned char>(p[i]) < kFirstCounted) return true;
    }
    return false;
  }
  static constexpr unsigned char kFirstCounted = 32;
  template <typename Word>
  static Word Load(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  // A byte below 32 borrows when 32 is taken from it and has its high bit clear.
  template <typename Word>
  static bool HasCodeBelow32(Word word) {
    constexpr Word kEveryByte = static_cast<Word>(0x0101010101010101ull);
    constexpr Word kHighBits = static_cast<Word>(0x8080808080808080ull);
    return ((word - kFirstCounted * kEveryByte) & ~word & kHighBits) != 0;
  }

  void WriteTextSlow(std::string_view text);
  void TabToSlow(std::int64_t n);
  void Append(std::string_view bytes);  // raw bytes, column kept by the character rules
  void WriteByteItemsSlow(const std::uint8_t* bytes, std::size_t count);
  void CountColumns(std::string_view bytes);
  void AppendSpaces(std::int64_t count);
  void FitItem(std::size_t length);

  // Room for n more bytes in the buffer, flushing it first when they would not fit.
  char* SpaceAtEnd(std::size_t n) {
    if (size_ + n > capacity_) MakeRoom(n);
    return buffer_.get() + size_;
  }
  // Grows the buffer, keeping its bytes, for an item larger than its room (a long template
  // cycled over many values).
  void MakeRoom(std::size_t n);
  // The n bytes written at SpaceAtEnd() belong to the buffer now.
  void Appended(std::size_t n) {
    size_ += n;
    if (size_ >= kFlushThreshold) SendBlocks();
  }
  // Hands on every whole block of kFlushThreshold bytes and moves the rest to the buffer's start.
  void SendBlocks();
  // The buffer's bytes from `from` on move to its start.
  void KeepFrom(std::size_t from);

  struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kBufferAlignment}); }
  };
  using Buffer = std::unique_ptr<char[], AlignedDelete>;
  static Buffer NewBuffer(std::size_t size) {
    return Buffer(static_cast<char*>(::operator new[](size, std::align_val_t{kBufferAlignment})));
  }

  // Room above the flush threshold for the largest single item of a listing.
  static constexpr std::size_t kItemRoom = 64 * 1024;
  static constexpr std::size_t kCapacity = kFlushThreshold + kItemRoom;

  ByteSink& sink_;
  int width_;
  std::string_view line_end_;
  int column_ = 0;
  Buffer buffer_;
  std::size_t capacity_ = kCapacity;
  std::size_t size_ = 0;
  std::uint64_t sent_ = 0;  // bytes handed to the sink (or tried)
  // The open copy: the bytes already sent to the sink, and where the rest starts in the buffer.
  bool copying_ = false;
  std::string copy_;
  std::size_t copy_from_ = 0;
};

}  // namespace terravex
