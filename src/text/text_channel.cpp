#include "text/text_channel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/number_text.h"

namespace terravex {
namespace {

constexpr unsigned char kFirstCountedCode = 32;
constexpr char kCarriageReturn = '\r';

}  // namespace

TextChannel::TextChannel(ByteSink& sink, int width, std::string_view line_end)
    : sink_(sink), width_(width), line_end_(line_end), buffer_(NewBuffer(kCapacity)) {}

TextChannel::~TextChannel() = default;

void TextChannel::MakeRoom(std::size_t n) {
  // The bytes held stay, so that the blocks handed on keep their size.
  Buffer larger = NewBuffer(size_ + n);
  std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = size_ + n;
}

void TextChannel::SendBlocks() {
  std::size_t from = 0;
  for (; size_ - from >= kFlushThreshold; from += kFlushThreshold) {
    if (copying_ && copy_from_ < from + kFlushThreshold) {
      copy_.append(buffer_.get() + copy_from_, from + kFlushThreshold - copy_from_);
      copy_from_ = from + kFlushThreshold;
    }
    sent_ += kFlushThreshold;
    try {
      sink_.Write(buffer_.get() + from, kFlushThreshold);
    } catch (...) {
      KeepFrom(from + kFlushThreshold);  // what fails to be written is not tried again
      throw;
    }
  }
  KeepFrom(from);
}

void TextChannel::KeepFrom(std::size_t from) {
  size_ -= from;
  std::memmove(buffer_.get(), buffer_.get() + from, size_);
  copy_from_ = copy_from_ > from ? copy_from_ - from : 0;
}

void TextChannel::Append(std::string_view bytes) {
  CountColumns(bytes);
  // A text larger than an item's room goes in pieces, each handed on in the blocks.
  while (bytes.size() > kItemRoom) {
    std::memcpy(SpaceAtEnd(kItemRoom), bytes.data(), kItemRoom);
    Appended(kItemRoom);
    bytes.remove_prefix(kItemRoom);
  }
  CopyShort(SpaceAtEnd(bytes.size()), bytes.data(), bytes.size());
  Appended(bytes.size());
}

void TextChannel::CountColumns(std::string_view bytes) {
  // Codes of 32 and more take a column, other control codes none; a carriage return goes back
  // to the line's start. Nearly every text is printable, so that case is counted at once.
  if (!HasControlCode(bytes)) {
    column_ += static_cast<int>(bytes.size());
    return;
  }
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= kFirstCountedCode) {
      ++column_;
    } else if (c == kCarriageReturn) {
      column_ = 0;
    }
  }
}

void TextChannel::WriteByteItemsSlow(const std::uint8_t* bytes, std::size_t count) {
  constexpr auto kItemsLength = static_cast<std::int64_t>(kByteItemsLength);
  while (count > 0) {
    // The bytes whose two items both fit in the rest of the line pass every fit test: they go
    // out at once. The byte after them is written item by item, under the fit rule.
    std::int64_t room = column_ <= width_ ? std::int64_t{width_} - column_ : 0;
    auto fitting = static_cast<std::size_t>(
        std::min<std::int64_t>(room / kItemsLength, static_cast<std::int64_t>(count)));
    if (fitting > 0) {
      std::size_t length = fitting * kItemsLength;
      // Each move writes one byte beyond its item, which the next item or the room covers.
      char* out = SpaceAtEnd(length + kByteItemStride - kItemsLength);
      for (std::size_t i = 0; i < fitting; ++i, out += kItemsLength) {
        std::memcpy(out, &kByteItems[kByteItemStride * bytes[i]], kByteItemStride);
      }
      column_ += static_cast<int>(length);
      Appended(length);
      bytes += fitting;
      count -= fitting;
      continue;
    }
    char digits[2];
    HexByteDigits(*bytes, digits);
    WriteText(std::string_view(digits, 2));
    WriteText(" ");
    ++bytes;
    --count;
  }
}

void TextChannel::AppendSpaces(std::int64_t count) {
  // Spaces come in runs shorter than a line; longer ones (a tab to a column far out) in pieces.
  while (count > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(count, kFlushThreshold));
    std::memset(SpaceAtEnd(n), ' ', n);
    column_ += static_cast<int>(n);
    Appended(n);
    count -= static_cast<std::int64_t>(n);
  }
}

void TextChannel::FitItem(std::size_t length) {
  // An item that does not fit in the rest of the line starts a new one, unless the line is
  // empty: it is then written whole however long it is.
  if (column_ != 0 && (column_ > width_ || static_cast<std::int64_t>(length) > width_ - column_)) {
    EndLine();
  }
}

void TextChannel::WriteTextSlow(std::string_view text) {
  // A label of a record: printable, and fitting in the rest of the line.
  const std::size_t n = text.size();
  if (n <= kMediumItem && std::int64_t{column_} + static_cast<std::int64_t>(n) <= width_ &&
      !HasControlCode(text)) {
    CopyShort(SpaceAtEnd(n), text.data(), n);
    column_ += static_cast<int>(n);
    Appended(n);
    return;
  }
  FitItem(text.size());
  Append(text);
}

void TextChannel::WriteNumber(Number value) {
  char text[kNumberTextMax + 1];
  std::size_t length = NumberText(value, text);
  text[length++] = ' ';
  FitItem(length);
  Append(std::string_view(text, length));
}

void TextChannel::NextZone() {
  std::int64_t zone = (column_ / kZoneWidth + 1) * kZoneWidth;
  if (zone + kZoneWidth <= width_) {
    AppendSpaces(zone - column_);
  } else if (column_ != 0) {
    EndLine();
  }
}

void TextChannel::TabToSlow(std::int64_t n) {
  if (n < 0) n = 0;
  if (width_ > 0 && n > width_) n %= width_;
  std::int64_t target = n == 0 ? 0 : n - 1;
  if (target < column_) {
    EndLine();
    AppendSpaces(target);
  } else {
    AppendSpaces(target - column_);
  }
}

void TextChannel::WriteTemplate(const PrintTemplate& tpl,
                                std::initializer_list<TemplateValue> values, bool line_end) {
  // Filled straight into the buffer; template output is never broken, so only the column
  // needs counting afterwards.
  std::size_t passes = (values.size() + static_cast<std::size_t>(tpl.field_count()) - 1) /
                       static_cast<std::size_t>(tpl.field_count());
  char* start = SpaceAtEnd(passes * tpl.max_length());
  char* end = tpl.Fill(values.begin(), values.size(), start);
  auto length = static_cast<std::size_t>(end - start);
  // Digit fields and printable literals take a column a character; only texts may hold codes
  // that count otherwise.
  bool printable = tpl.printable();
  for (const TemplateValue& value : values) {
    if (value.is_text() && HasControlCode(value.text())) printable = false;
  }
  if (printable) {
    column_ += static_cast<int>(length);
  } else {
    CountColumns(std::string_view(start, length));
  }
  Appended(length);
  if (line_end) EndLine();
}

void TextChannel::WriteTemplate(const PrintTemplate& tpl, std::initializer_list<Number> values,
                                bool line_end) {
  std::size_t passes = (values.size() + static_cast<std::size_t>(tpl.field_count()) - 1) /
                       static_cast<std::size_t>(tpl.field_count());
  char* start = SpaceAtEnd(passes * tpl.max_length());
  char* end = tpl.FillNumbers(values.begin(), values.size(), start);
  auto length = static_cast<std::size_t>(end - start);
  // Digit fields take a column a character, and so does a printable template's own text.
  if (tpl.printable()) {
    column_ += static_cast<int>(length);
  } else {
    CountColumns(std::string_view(start, length));
  }
  Appended(length);
  if (line_end) EndLine();
}

void TextChannel::Flush() {
  if (size_ == 0) return;
  if (copying_) {
    copy_.append(buffer_.get() + copy_from_, size_ - copy_from_);
    copy_from_ = 0;
  }
  std::size_t size = size_;
  size_ = 0;  // what fails to be written is not tried again
  sent_ += size;
  sink_.Write(buffer_.get(), size);
}

}  // namespace terravex
