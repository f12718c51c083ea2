// Characters read one at a time from UTF-8 text, for the writers that must tell a character
// from bytes that form none (the SVG map's texts, JSON strings, names shown on a terminal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace terravex {

// One character of UTF-8 text, or a stretch of bytes that is not one.
struct Utf8Character {
  static constexpr char32_t kNone = 0xFFFFFFFF;  // the code of bytes that form no character
  char32_t code = kNone;
  // The bytes taken: those of the character, or of the longest start of a well-formed sequence
  // that stops there (at least one byte), so that a reader goes on where the next one can begin.
  std::size_t length = 1;
  bool well_formed() const { return code != kNone; }
};

// The character that begins at text[at] (at < text.size()). Overlong forms, surrogates, code
// points beyond U+10FFFF and lead bytes C0, C1 and F5 to FF form no character.
Utf8Character ReadUtf8(std::string_view text, std::size_t at);

// The most bytes a code point's UTF-8 form takes.
constexpr std::size_t kUtf8Max = 4;

// The UTF-8 form of a code point (at most U+10FFFF) in out; gives its length.
std::size_t Utf8Bytes(char32_t code, char (&out)[kUtf8Max]);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace terravex
