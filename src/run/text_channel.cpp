#include "run/text_channel.h"

#include "run/number_text.h"

namespace terravex {
namespace {

// The buffer goes to the sink once it holds this much, so a sink sees few large writes.
constexpr std::size_t kFlushThreshold = 64 * 1024;

constexpr unsigned char kFirstCountedCode = 32;
constexpr char kCarriageReturn = '\r';

}  // namespace

TextChannel::TextChannel(ByteSink& sink, int width, std::string_view line_end)
    : sink_(sink), width_(width), line_end_(line_end) {
  buffer_.reserve(kFlushThreshold + kFlushThreshold / 4);
}

TextChannel::~TextChannel() = default;

void TextChannel::Append(std::string_view bytes) {
  buffer_.append(bytes);
  CountColumns(bytes);
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void TextChannel::CountColumns(std::string_view bytes) {
  // Codes of 32 and more take a column, other control codes none; a carriage return goes back
  // to the line's start.
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= kFirstCountedCode) {
      ++column_;
    } else if (c == kCarriageReturn) {
      column_ = 0;
    }
  }
}

void TextChannel::AppendSpaces(std::int64_t count) {
  if (count <= 0) return;
  buffer_.append(static_cast<std::size_t>(count), ' ');
  column_ += static_cast<int>(count);
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void TextChannel::FitItem(std::size_t length) {
  // An item that does not fit in the rest of the line starts a new one, unless the line is
  // empty: it is then written whole however long it is.
  if (column_ != 0 && (column_ > width_ || static_cast<std::int64_t>(length) > width_ - column_)) {
    EndLine();
  }
}

void TextChannel::WriteText(std::string_view text) {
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

void TextChannel::EndLine() {
  buffer_.append(line_end_);
  // The console's line end is a bare line feed; either way the next line starts at column 0.
  column_ = 0;
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void TextChannel::TabTo(std::int64_t n) {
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
  std::size_t start = buffer_.size();
  tpl.Fill(values.begin(), values.size(), buffer_);
  CountColumns(std::string_view(buffer_).substr(start));
  if (line_end) EndLine();
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void TextChannel::Flush() {
  if (buffer_.empty()) return;
  sink_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace terravex
