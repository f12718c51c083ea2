// Small builders for the expected listing texts of the decoder tests: fixtures are written as
// hexadecimal text, and expected lines are padded to the columns the listing rules give.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace terravex::testkit {

// The raw bytes of hexadecimal text such as "0F 01 FF" (pairs of digits, blanks between).
inline std::string HexBytes(std::string_view hex) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  std::string bytes;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    i += 2;
  }
  return bytes;
}

// The text followed by blanks up to `column` (counted from 1) of its last line, so that the
// next character stands at that column.
inline std::string PadTo(std::string text, int column) {
  std::size_t line_start = text.rfind('\n');
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  std::size_t used = text.size() - line_start;
  if (used > static_cast<std::size_t>(column - 1)) {
    throw std::logic_error("expected line already reaches past column " + std::to_string(column));
  }
  text.append(static_cast<std::size_t>(column - 1) - used, ' ');
  return text;
}

// A listing or map without the line of its header that holds the date, the time and the name.
inline std::string AfterTheHeadLine(const std::string& text) {
  std::size_t head_end = text.find('\n', 2);
  return head_end == std::string::npos ? text : text.substr(head_end + 1);
}

// The opening of the line of the record at position 1.
inline const std::string kPrefix1 = "      1  $1      | ";
// The separator line of the headers: 105 solid blocks of code page 437.
inline const std::string kBlocks(105, '\xDB');

// Line ends of the output files are 13 10; expectations are written with "\n" alone.
inline std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace terravex::testkit
