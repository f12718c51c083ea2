#include "text/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "text/code_page_437.h"
#include "text/number_text.h"
#include "text/shortest_single.h"
#include "text/utf8.h"

namespace terravex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;
constexpr char32_t kDelete = 0x7F;
// 2^53: every whole number below it is exact in a double and written in digits.
constexpr double kExactWhole = 9007199254740992.0;

// The bytes a string holds as they are: printable ASCII but the quote and the backslash, and in
// a page's script the markup characters too.
using PlainBytes = std::array<bool, 256>;
constexpr PlainBytes PlainTable(bool in_script) {
  PlainBytes plain{};
  // The loop stops before 0x7F, so delete and the bytes from 0x80 up stay false and reach the
  // decoding step of the string writers.
  for (int c = 0x20; c < 0x7F; ++c) {
    bool markup = c == '<' || c == '>' || c == '&';
    plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\' && !(in_script && markup);
  }
  return plain;
}
constexpr PlainBytes kPlainInFile = PlainTable(false);
constexpr PlainBytes kPlainInScript = PlainTable(true);

// The length of the run of plain bytes at the start of the bytes.
std::size_t PlainRun(std::string_view bytes, const PlainBytes& plain) {
  std::size_t n = 0;
  while (n < bytes.size() && plain[static_cast<unsigned char>(bytes[n])]) ++n;
  return n;
}

// The same for a file's strings, eight bytes at a time: a byte below 0x20, from 0x7F on, a
// quote or a backslash ends the run. Each test flags the first such byte of a word exactly
// (a flag above it may be false, which the lowest one set never is).
std::size_t PlainRunInFile(std::string_view bytes) {
  constexpr std::uint64_t kEach = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::size_t kWord = 8;
  if (bytes.size() < kWord || std::endian::native != std::endian::little) {
    return PlainRun(bytes, kPlainInFile);
  }
  auto stops_in = [&](std::size_t at) {
    auto zero_byte = [](std::uint64_t w) { return (w - kEach) & ~w & kHigh; };
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + at, kWord);
    return ((w - 0x20 * kEach) & ~w & kHigh) | (w & kHigh) | zero_byte(w ^ (0x7F * kEach)) |
           zero_byte(w ^ ('"' * kEach)) | zero_byte(w ^ ('\\' * kEach));
  };
  auto first_stop = [](std::size_t at, std::uint64_t stops) {
    return at + static_cast<std::size_t>(std::countr_zero(stops)) / kWord;
  };
  std::size_t n = 0;
  for (; n + kWord <= bytes.size(); n += kWord) {
    if (std::uint64_t stops = stops_in(n); stops != 0) return first_stop(n, stops);
  }
  if (n == bytes.size()) return n;
  // The last word overlaps plain bytes already passed, which raise no flag.
  const std::size_t last = bytes.size() - kWord;
  std::uint64_t stops = stops_in(last);
  return stops != 0 ? first_stop(last, stops) : bytes.size();
}

// Whether the value is whole and below 2^53 in magnitude (where every whole double is exact),
// with that whole number.
bool IsWholeBelowExact(double value, std::int64_t& whole) {
  if (!(std::fabs(value) < kExactWhole)) return false;
  whole = static_cast<std::int64_t>(value);
  return static_cast<double>(whole) == value;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    Utf8Character c = ReadUtf8(bytes, at);
    if (!c.well_formed()) return false;
    at += c.length;
  }
  return true;
}

void JsonWriter::Clear() {
  size_ = 0;
  depth_ = 0;
  after_key_ = false;
}

void JsonWriter::Grow(std::size_t n) {
  constexpr std::size_t kFirstRoom = 256;
  text_.resize(std::max({kFirstRoom, 2 * text_.size(), size_ + n}));
}

void JsonWriter::Open(char c) {
  BeforeValue();
  if (depth_ == kMaxDepth) throw std::logic_error("JSON nested too deep");
  Put(c);
  has_member_[depth_++] = false;
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  AppendString(key);
  Put(':');
  after_key_ = true;
}

void JsonWriter::AppendEscaped(char32_t c) {
  switch (c) {
    case '"':
      Put("\\\"");
      return;
    case '\\':
      Put("\\\\");
      return;
    case '\n':
      Put("\\n");
      return;
    case '\r':
      Put("\\r");
      return;
    case '\t':
      Put("\\t");
      return;
    default:
      break;
  }
  // Control characters, and the two separators that end a line in JavaScript, as \uXXXX; in a
  // page's script, the markup characters too.
  bool markup = use_ == Use::HtmlScript && (c == '<' || c == '>' || c == '&');
  if (c < 0x20 || c == kDelete || c == kLineSeparator || c == kParagraphSeparator || markup) {
    char digits[6] = {'\\',
                      'u',
                      kHexDigits[(c >> 12) & 15],
                      kHexDigits[(c >> 8) & 15],
                      kHexDigits[(c >> 4) & 15],
                      kHexDigits[c & 15]};
    Put(std::string_view(digits, sizeof digits));
    return;
  }
  char utf8[kUtf8Max];
  Put(std::string_view(utf8, Utf8Bytes(c, utf8)));
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  AppendString(utf8);
}

void JsonWriter::PlainString(std::string_view ascii) {
  BeforeValue();
  char* out = Room(ascii.size() + 2);
  out[0] = '"';
  std::memcpy(out + 1, ascii.data(), ascii.size());
  out[ascii.size() + 1] = '"';
  Used(ascii.size() + 2);
}

void JsonWriter::AppendString(std::string_view utf8) {
  Put('"');
  while (!utf8.empty()) {
    // Runs of plain ASCII, the common case, go out whole.
    std::size_t plain =
        use_ == Use::HtmlScript ? PlainRun(utf8, kPlainInScript) : PlainRunInFile(utf8);
    Put(utf8.substr(0, plain));
    utf8.remove_prefix(plain);
    if (utf8.empty()) break;
    Utf8Character c = ReadUtf8(utf8, 0);
    AppendEscaped(c.well_formed() ? c.code : kReplacement);
    utf8.remove_prefix(c.length);
  }
  Put('"');
}

void JsonWriter::Cp437String(std::string_view bytes) {
  BeforeValue();
  AppendCp437(bytes);
}

void JsonWriter::AppendCp437(std::string_view bytes) {
  Put('"');
  while (!bytes.empty()) {
    std::size_t plain =
        use_ == Use::HtmlScript ? PlainRun(bytes, kPlainInScript) : PlainRunInFile(bytes);
    Put(bytes.substr(0, plain));
    bytes.remove_prefix(plain);
    if (bytes.empty()) break;
    auto byte = static_cast<unsigned char>(bytes.front());
    AppendEscaped(Cp437Character(byte));
    bytes.remove_prefix(1);
  }
  Put('"');
}

void JsonWriter::HexString(const std::uint8_t* bytes, std::size_t count) {
  BeforeValue();
  char* out = Room(2 * count + 2);
  out[0] = '"';
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(out + 1 + 2 * i, &kHexBytePairs[2 * bytes[i]], 2);
  out[2 * count + 1] = '"';
  Used(2 * count + 2);
}

void JsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  constexpr std::size_t kDigitsMax = 20;  // a sign and 19 digits
  char* out = Room(kDigitsMax);
  Used(static_cast<std::size_t>(std::to_chars(out, out + kDigitsMax, value).ptr - out));
}

void JsonWriter::Value(Number number) {
  // A whole value in digits whatever its kind: 4e+05 fails a reader that expects a whole number.
  // A real's negative zero stays -0, which reads back as itself.
  std::int64_t whole = 0;
  if (IsWholeBelowExact(number.value, whole) &&
      !(whole == 0 && std::signbit(number.value) && !number.is_integer_kind())) {
    Integer(whole);
    return;
  }
  if (!std::isfinite(number.value)) {
    Null();
    return;
  }
  BeforeValue();
  constexpr std::size_t kDigitsMax = 32;
  char* out = Room(kDigitsMax);
  if (number.kind == NumberKind::Single) {
    const auto single = static_cast<float>(number.value);
    std::size_t quick = QuickShortestSingle(single, out);
    if (quick == 0)
      quick = static_cast<std::size_t>(std::to_chars(out, out + kDigitsMax, single).ptr - out);
    Used(quick);
    return;
  }
  Used(static_cast<std::size_t>(std::to_chars(out, out + kDigitsMax, number.value).ptr - out));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Put(value ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::Raw(std::string_view json) {
  BeforeValue();
  Put(json);
}

void JsonWriter::Null() {
  BeforeValue();
  Put("null");
}

}  // namespace terravex
