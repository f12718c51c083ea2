/*
 * Maps text to code page 437 bytes one character at a time, stopping at the first that fails; the
 * result is an error message, and none means success.
 */
#include "text/code_page_437.h"

#include <algorithm>
#include <cstdio>

#include "text/utf8.h"

namespace terravex {

std::optional<unsigned char> Cp437Byte(char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  auto found = std::find(kCp437High.begin(), kCp437High.end(), character);
  if (found == kCp437High.end()) return std::nullopt;
  // The table starts at byte 0x80, so a character found at index 2 gives 0x82.
  return static_cast<unsigned char>(0x80 + (found - kCp437High.begin()));
}

// After a failure `bytes` still holds the characters converted before it.
std::optional<std::string> Cp437FromUtf8(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    Utf8Character c = ReadUtf8(utf8, at);
    if (!c.well_formed()) return std::string("the text is not UTF-8");
    std::optional<unsigned char> byte = Cp437Byte(c.code);
    if (!byte) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.code));
      return "the character " + std::string(code) + " (" + std::string(utf8.substr(at, c.length)) +
             ") has no byte in code page 437, the files' character set";
    }
    bytes.push_back(static_cast<char>(*byte));
    at += c.length;
  }
  return std::nullopt;
}

}  // namespace terravex
