#include "app/position_text.h"

#include <algorithm>

#include "app/number_answer.h"
#include "text/hex_digits.h"

namespace terravex {
namespace {

constexpr int kDecimalBase = 10;
constexpr std::size_t kCommaGroup = 3;  // digits between two thousands commas
constexpr char kWideMark = '%';         // before a number wider than its field

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// One or more hexadecimal digits. A double holds every whole number up to 2^53, far beyond the
// largest position; larger values only need to stay large for the range check.
std::optional<double> HexValue(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  double value = 0;
  for (char c : digits) {
    std::optional<int> digit = HexDigitValue(c);
    if (!digit) return std::nullopt;
    value = value * kHexBase + *digit;
  }
  return value;
}

// Decimal digits, with or without a comma before every group of three from the right, as in
// "12,345,678": the first group has one to three digits, every later one three.
std::optional<double> GroupedDecimalValue(std::string_view text) {
  double value = 0;
  std::size_t group_start = 0;
  for (bool first = true;; first = false) {
    std::size_t comma = text.find(',', group_start);
    std::string_view group = text.substr(group_start, comma - group_start);
    bool grouped = comma != std::string_view::npos || !first;
    if (group.empty() || (grouped && group.size() > kCommaGroup) ||
        (!first && group.size() != kCommaGroup) ||
        !std::all_of(group.begin(), group.end(), IsDigit)) {
      return std::nullopt;
    }
    for (char c : group) value = value * kDecimalBase + (c - '0');
    if (comma == std::string_view::npos) return value;
    group_start = comma + 1;
  }
}

// A decimal position: grouped by commas, or a plain number.
std::optional<double> DecimalValue(std::string_view text) {
  if (text.find(',') != std::string_view::npos) return GroupedDecimalValue(text);
  return ParseNumberText(text);
}

bool StartsWithHexMark(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

bool EndsWithHexMark(std::string_view text) {
  return !text.empty() && (text.back() == 'h' || text.back() == 'H');
}

}  // namespace

std::optional<double> ParsePositionText(std::string_view text) {
  std::string_view value = TrimBlanks(text);
  if (value.empty()) return std::nullopt;
  if (value.front() == '$') return HexValue(value.substr(1));
  if (StartsWithHexMark(value)) return HexValue(value.substr(2));
  if (EndsWithHexMark(value)) return HexValue(value.substr(0, value.size() - 1));
  if (value.front() == kWideMark) {
    // The listing writes a number too wide for its field whole after the mark.
    std::string_view number = value.substr(1);
    if (number.empty() || !IsDigit(number.front())) return std::nullopt;
    return DecimalValue(number);
  }
  return DecimalValue(value);
}

}  // namespace terravex
