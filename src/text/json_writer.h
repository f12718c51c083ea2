// The one writer of JSON text: objects, arrays, numbers and strings, with every string escaped
// the same way (quotes, backslash, control characters, U+2028 and U+2029), and bytes that are
// not UTF-8 written as U+FFFD. The text collects in a string that the caller sends on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/number.h"

namespace terravex {

// True when the bytes are well-formed UTF-8 (no overlong form, surrogate or value beyond
// U+10FFFF).
bool IsUtf8(std::string_view bytes);

class JsonWriter {
 public:
  // Where the text goes: a JSON file, or an HTML page's script element, where "<", ">" and "&"
  // become \u escapes too, so that no string can end the element or read as markup.
  enum class Use : std::uint8_t { File, HtmlScript };
  explicit JsonWriter(Use use = Use::File) : use_(use) {}

  // The text written so far; Clear() starts a new one with the same storage.
  const std::string& text() const { return text_; }
  void Clear();

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the next member of the open object.
  void Key(std::string_view key);

  // A string of UTF-8 bytes; each maximal ill-formed part becomes one U+FFFD.
  void String(std::string_view utf8);
  // A string of code page 437 bytes: each byte as its character, control bytes escaped.
  void Cp437String(std::string_view bytes);
  // Bytes as a string of two hexadecimal digits each, as the listing writes them.
  void HexString(const std::uint8_t* bytes, std::size_t count);
  void Integer(std::int64_t value);
  // A number as its kind holds it: a whole value (below 2^53) in digits, never with an exponent;
  // another single or double in the shortest form that reads back to it. Not finite: null.
  void Value(Number number);
  void Bool(bool value);
  void Null();
  // A value already written as JSON by another writer.
  void Raw(std::string_view json);

  // Shorthands for a member.
  void Member(std::string_view key, std::string_view utf8) {
    Key(key);
    String(utf8);
  }
  void Member(std::string_view key, std::int64_t value) {
    Key(key);
    Integer(value);
  }
  void Member(std::string_view key, Number value) {
    Key(key);
    Value(value);
  }

 private:
  static constexpr int kMaxDepth = 16;
  void Open(char c);
  void Close(char c);
  void BeforeValue();
  void AppendEscaped(char32_t c);
  void AppendString(std::string_view utf8);

  Use use_;
  std::string text_;
  // Per open object or array: whether a member has been written; the key just written.
  bool has_member_[kMaxDepth] = {};
  int depth_ = 0;
  bool after_key_ = false;
};

}  // namespace terravex
