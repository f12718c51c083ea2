// Hexadecimal digits as a user or a listing writes them, in either letter case.
#pragma once

#include <optional>

namespace terravex {

inline constexpr int kHexBase = 16;

inline std::optional<int> HexDigitValue(char c) {
  constexpr int kTen = 10;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + kTen;
  if (c >= 'a' && c <= 'f') return c - 'a' + kTen;
  return std::nullopt;
}

// The byte two hexadecimal digits spell; none when either is no digit.
inline std::optional<char> HexByteValue(char high, char low) {
  std::optional<int> h = HexDigitValue(high);
  std::optional<int> l = HexDigitValue(low);
  if (!h || !l) return std::nullopt;
  return static_cast<char>(*h * kHexBase + *l);
}

}  // namespace terravex
