// The one writer of JSON text: objects, arrays, numbers and strings, with every string escaped
// the same way (quotes, backslash, control characters, U+2028 and U+2029), and bytes that are
// not UTF-8 written as U+FFFD. The text collects in place in one buffer that the caller sends on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/number.h"

namespace terravex {

// True when a JSON string holds the text as it is, in a file and in a page's script: printable
// ASCII but the quote, the backslash and the markup characters. Names checked with it when
// compiled are written without an escape.
constexpr bool NeedsNoJsonEscape(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      return false;
    }
  }
  return true;
}

// True when the bytes are well-formed UTF-8 (no overlong form, surrogate or value beyond
// U+10FFFF).
bool IsUtf8(std::string_view bytes);

class JsonWriter {
 public:
  // Where the text goes: a JSON file, or an HTML page's script element, where "<", ">" and "&"
  // become \u escapes too, so that no string can end the element or read as markup.
  enum class Use : std::uint8_t { File, HtmlScript };
  explicit JsonWriter(Use use = Use::File) : use_(use) {}

  // The text written so far (valid until the next write); Clear() starts a new one with the
  // same storage.
  std::string_view text() const { return {text_.data(), size_}; }
  void Clear();

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the next member of the open object.
  void Key(std::string_view key);
  // A key known to need no escape (NeedsNoJsonEscape): quotes, key and colon in one move.
  void PlainKey(std::string_view key) {
    BeforeValue();
    char* out = Room(key.size() + 3);
    out[0] = '"';
    std::memcpy(out + 1, key.data(), key.size());
    out[key.size() + 1] = '"';
    out[key.size() + 2] = ':';
    Used(key.size() + 3);
    after_key_ = true;
  }
  // Text already written as JSON, outside the writer's commas: the constant parts of an object
  // whose members a caller lays out itself.
  void Literal(std::string_view json) { Put(json); }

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
  // A string of bytes that the caller knows need no escape (printable ASCII without quotes or
  // backslashes), copied as they are.
  void PlainString(std::string_view ascii);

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
  void Close(char c) {
    --depth_;
    Put(c);
  }
  void BeforeValue() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (depth_ > 0) {
      if (has_member_[depth_ - 1]) Put(',');
      has_member_[depth_ - 1] = true;
    }
  }
  void AppendEscaped(char32_t c);
  void AppendString(std::string_view utf8);
  void AppendCp437(std::string_view bytes);

  // Room for n more bytes at the end of the text; Used(n) keeps the n written there.
  char* Room(std::size_t n) {
    if (text_.size() - size_ < n) Grow(n);
    return text_.data() + size_;
  }
  void Used(std::size_t n) { size_ += n; }
  void Grow(std::size_t n);
  void Put(char c) {
    *Room(1) = c;
    ++size_;
  }
  void Put(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  Use use_;
  std::string text_;  // the storage, of which the first size_ bytes are written
  std::size_t size_ = 0;
  // Per open object or array: whether a member has been written; the key just written.
  bool has_member_[kMaxDepth] = {};
  int depth_ = 0;
  bool after_key_ = false;
};

}  // namespace terravex
