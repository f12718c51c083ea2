// Hexadecimal digits as a user or a listing writes them, in either letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The bytes that pairs of hexadecimal digits give; none for an odd count or another character.
inline std::optional<std::string> HexBytes(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    std::optional<char> byte = HexByteValue(digits[i], digits[i + 1]);
    if (!byte) return std::nullopt;
    bytes += *byte;
  }
  return bytes;
}

}  // namespace terravex
