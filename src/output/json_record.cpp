/*
 * Reads JSON text with one forward cursor, keeping chosen values and checking the syntax of those
 * it passes over. Apart from WholeNumber, the free functions build a fresh JsonReader on the text
 * they are given and turn its outcome into a record, a member list, a string or a comparison.
 * ReadRecord and ReadMembers drive the loop over an object's members, and SkipValue recurses
 * through nested values. A Fault that is set means failure, so the body of `if (Fault fault =
 * ...)` is the error path.
 */
#include "output/json_record.h"

#include <charconv>
#include <system_error>

#include "text/hex_digits.h"
#include "text/utf8.h"

namespace terravex {
namespace {

// Objects and arrays inside one another beyond this are refused rather than followed.
constexpr int kDeepest = 64;
// Bytes below this are control bytes, which a JSON string holds only escaped.
constexpr unsigned char kFirstPlain = 0x20;

using Fault = std::optional<std::string>;

// The methods share the cursor at_. ReadString, ReadNumber and SkipValue expect it on the first
// byte of their value, so callers skip the blanks before them. Nothing moves the cursor back, so
// one reader serves one call on one text.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The members of an object that is the whole text, each with its value as written.
  Fault ReadMembers(std::vector<JsonMember>& members) {
    SkipBlanks();
    if (!Take('{')) return Expected("an object");
    SkipBlanks();
    if (!Take('}')) {
      for (;;) {
        JsonMember member;
        SkipBlanks();
        // A name must follow each comma, so {"a":1,} fails here; the empty object is taken before
        // the loop.
        if (Fault fault = ReadString(&member.name)) return fault;
        SkipBlanks();
        if (!Take(':')) return Expected("':'");
        SkipBlanks();
        std::size_t from = at_;
        if (Fault fault = SkipValue(0)) return fault;
        // The slice runs from the value's first byte to the cursor, without the blanks around it:
        // for {"a": 1.50 } the value is 1.50, its last zero kept.
        member.value = std::string(text_.substr(from, at_ - from));
        members.push_back(std::move(member));
        SkipBlanks();
        if (Take('}')) break;
        if (!Take(',')) return Expected("',' or '}'");
      }
    }
    SkipBlanks();
    if (at_ != text_.size()) return Expected("the end of the object");
    return std::nullopt;
  }

  // The text of a string that is the whole value.
  std::optional<std::string> StringValue() {
    std::string value;
    // The value must fill the text: a blank before or after the quotes gives none, as does any
    // other kind of value.
    if (Peek() != '"' || ReadString(&value) || at_ != text_.size()) return std::nullopt;
    return value;
  }

  // Members are stored as they are read, so after a fault the record may hold those that came
  // before it. Callers have to go by the result, not by what the record contains.
  Fault ReadRecord(JsonRecord& record) {
    SkipBlanks();
    if (!Take('{')) return Expected("an object");
    SkipBlanks();
    if (!Take('}')) {
      for (;;) {
        // ReadString appends to its target. Without the clear, "pos" after "kind" would be looked
        // up as "kindpos" and passed over.
        key_.clear();
        SkipBlanks();
        if (Fault fault = ReadString(&key_)) return fault;
        SkipBlanks();
        if (!Take(':')) return Expected("':'");
        SkipBlanks();
        if (Fault fault = ReadMember(key_, record)) return fault;
        SkipBlanks();
        if (Take('}')) break;
        if (!Take(',')) return Expected("',' or '}'");
      }
    }
    SkipBlanks();
    if (at_ != text_.size()) return Expected("the end of the line after the object");
    return std::nullopt;
  }

 private:
  Fault ReadMember(const std::string& key, JsonRecord& record) {
    if (key == "kind") {
      if (Peek() != '"') return std::string("\"kind\" is not a string");
      return ReadString(&record.kind);
    }
    // The file object's names and digest, taken only as strings: a record may have members
    // of those names too.
    const bool file_member = key == "file" || key == "file_bytes" || key == "sha256";
    if (file_member && Peek() != '"') return SkipValue(0);
    if (std::optional<std::string>* member = StringMember(key, record)) {
      if (Peek() != '"') return "\"" + key + "\" is not a string";
      std::string value;
      if (Fault fault = ReadString(&value)) return fault;
      *member = std::move(value);
      return std::nullopt;
    }
    if (std::optional<std::string>* member = NumberMember(key, record)) {
      std::size_t from = at_;
      // The fault with its column gives way to one that names the member. A spelling such as 1e3
      // passes here and is kept as written; WholeNumber is what refuses it.
      if (ReadNumber()) return "\"" + key + "\" is not a number";
      *member = std::string(text_.substr(from, at_ - from));
      return std::nullopt;
    }
    if (key == "fields") {
      if (Peek() != '{') return std::string("\"fields\" is not an object");
      std::size_t from = at_;
      if (Fault fault = SkipValue(0)) return fault;
      record.fields = std::string(text_.substr(from, at_ - from));
      return std::nullopt;
    }
    if (key == "cut") {
      for (bool value : {true, false}) {
        std::string_view word = value ? "true" : "false";
        // Only the word's own length is compared. For truex the cursor stops at the x, and the
        // member loop then refuses it for want of a comma or a closing brace.
        if (text_.substr(at_, word.size()) == word) {
          at_ += word.size();
          record.cut = value;
          return std::nullopt;
        }
      }
      return std::string("\"cut\" is not true or false");
    }
    return SkipValue(0);
  }

  // The members kept as their strings' text, and those kept as numbers as written.
  static std::optional<std::string>* StringMember(const std::string& key, JsonRecord& record) {
    if (key == "bytes") return &record.bytes;
    if (key == "type") return &record.type;
    if (key == "sha256") return &record.sha256;
    if (key == "file") return &record.file;
    if (key == "file_bytes") return &record.file_bytes;
    if (key == "status") return &record.status;
    if (key == "text") return &record.text;
    return nullptr;
  }
  static std::optional<std::string>* NumberMember(const std::string& key, JsonRecord& record) {
    if (key == "pos") return &record.pos;
    if (key == "length") return &record.length;
    if (key == "start") return &record.start;
    if (key == "stop") return &record.stop;
    return nullptr;
  }

  Fault SkipValue(int depth) {
    // The limit bounds the recursion, and with it the stack a line can use. The outermost value
    // has depth 0, so 65 arrays inside one another pass if the innermost is empty, while an
    // element in that one would have depth 65 and is refused, even a plain number.
    if (depth > kDeepest) return "objects nested deeper than " + std::to_string(kDeepest);
    char c = Peek();
    if (c == '"') return ReadString(nullptr);
    if (c == '{' || c == '[') {
      char close = c == '{' ? '}' : ']';
      ++at_;
      SkipBlanks();
      // An empty object or array ends here, because the loop below demands an element each time
      // round and so refuses [1,] at its closing bracket.
      if (Take(close)) return std::nullopt;
      for (;;) {
        SkipBlanks();
        if (c == '{') {
          if (Fault fault = ReadString(nullptr)) return fault;
          SkipBlanks();
          if (!Take(':')) return Expected("':'");
          SkipBlanks();
        }
        if (Fault fault = SkipValue(depth + 1)) return fault;
        SkipBlanks();
        if (Take(close)) return std::nullopt;
        if (!Take(',')) return Expected(std::string("',' or '") + close + "'");
      }
    }
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return std::nullopt;
      }
    }
    // Whatever starts like no other value ends up here, which is why ReadNumber's first fault asks
    // for a value and not for a number.
    return ReadNumber();
  }

  // A string in quotes; its text in `value` unless that is null.
  Fault ReadString(std::string* value) {
    if (!Take('"')) return Expected("a string");
    for (;;) {
      // The plain run up to the next quote, escape or control byte, taken whole.
      std::size_t run = at_;
      // The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be
      // negative there and count as control bytes. They are copied unchanged.
      while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' &&
             static_cast<unsigned char>(text_[run]) >= kFirstPlain) {
        ++run;
      }
      if (value) value->append(text_.data() + at_, run - at_);
      at_ = run;
      if (at_ == text_.size()) return std::string("a string without its closing quote");
      char c = text_[at_++];
      if (c == '"') return std::nullopt;
      if (c != '\\') return std::string("a control byte in a string");
      if (at_ == text_.size()) return std::string("a string without its closing quote");
      char escaped = text_[at_++];
      constexpr std::string_view kEscapes = "\"\\/bfnrt";
      constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
      // The two strings pair up by index: n is found at 5, where kMeanings has the line feed. A
      // letter added to one needs its meaning at the same place in the other.
      std::size_t which = kEscapes.find(escaped);
      if (which != std::string_view::npos) {
        if (value) *value += kMeanings[which];
        continue;
      }
      if (escaped != 'u') return std::string("an unknown escape in a string");
      unsigned code = 0;
      for (int i = 0; i < 4; ++i) {
        std::optional<int> digit =
            at_ < text_.size() ? HexDigitValue(text_[at_]) : std::optional<int>();
        if (!digit) return std::string("a \\u escape without its four hexadecimal digits");
        // Each digit shifts those before it up by one hexadecimal place: for 00e9 the code goes 0,
        // 0, 14, then 14 * 16 + 9 = 233.
        code = code * kHexBase + static_cast<unsigned>(*digit);
        ++at_;
      }
      if (value) AppendUtf8(*value, code);
    }
  }

  Fault ReadNumber() {
    Take('-');
    std::size_t digits = TakeDigits();
    // The cursor is past the digits here, so at_ - digits is the first of them. A lone 0 passes,
    // also before a point as in 0.5, but 012 is refused, and so is a minus sign without digits.
    if (digits == 0 || (digits > 1 && text_[at_ - digits] == '0')) return Expected("a value");
    if (Take('.') && TakeDigits() == 0) return Expected("digits after the point");
    if (Take('e') || Take('E')) {
      // At most one sign is taken; a second one leaves TakeDigits with nothing and becomes a
      // fault.
      if (!Take('+')) Take('-');
      if (TakeDigits() == 0) return Expected("digits of the exponent");
    }
    return std::nullopt;
  }

  std::size_t TakeDigits() {
    std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ - start;
  }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(char c) {
    // Peek gives '\0' both at the end and for a NUL byte in the text, so the second test keeps the
    // cursor from stepping past the end.
    if (Peek() != c || at_ == text_.size()) return false;
    ++at_;
    return true;
  }
  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
      ++at_;
    }
  }
  Fault Expected(const std::string& what) const {
    // Columns count bytes from 1, so a fault at the very start is at column 1.
    return "expected " + what + " at column " + std::to_string(at_ + 1);
  }

  // A view, not a copy: the text has to outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
  std::string key_;  // the member's name being read
};

}  // namespace

std::optional<std::string> ReadJsonRecord(std::string_view line, JsonRecord& record) {
  // Callers may reuse one record for many lines; without the reset, a member absent from this line
  // would keep the value of an earlier one.
  record = JsonRecord{};
  return JsonReader(line).ReadRecord(record);
}

std::optional<std::int64_t> WholeNumber(std::string_view written, std::int64_t lowest,
                                        std::int64_t highest) {
  std::int64_t value = 0;
  const char* end = written.data() + written.size();
  auto [stop, error] = std::from_chars(written.data(), end, value);
  // Parsing must reach the end of the text: 12.0 stops at the point and is refused, though its
  // value is whole. A number too large for 64 bits comes back as an error, not as a wrapped value.
  if (error != std::errc() || stop != end || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

std::string ShownValue(std::string_view written) {
  constexpr std::size_t kLongestShown = 40;
  std::string shown(written);
  if (std::optional<std::string> text = JsonReader(written).StringValue()) shown = *text;
  // The limit counts bytes: a text of 40 is shown whole, one of 41 as its first 40 and the three
  // points.
  if (shown.size() > kLongestShown) shown = shown.substr(0, kLongestShown) + "...";
  return shown;
}

std::optional<std::string> JsonStringValue(std::string_view written) {
  return JsonReader(written).StringValue();
}

std::optional<std::vector<JsonMember>> ReadJsonMembers(std::string_view object) {
  std::vector<JsonMember> members;
  // The fault's text is dropped, and so are the members read before it: the result is the whole
  // list or none.
  if (JsonReader(object).ReadMembers(members)) return std::nullopt;
  return members;
}

bool SameJsonValue(std::string_view a, std::string_view b) {
  std::optional<std::string> text_a = JsonReader(a).StringValue();
  std::optional<std::string> text_b = JsonReader(b).StringValue();
  if (text_a || text_b) return text_a == text_b;
  auto number = [](std::string_view written) -> std::optional<double> {
    double value = 0;
    const char* end = written.data() + written.size();
    auto [stop, error] = std::from_chars(written.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
  };
  std::optional<double> number_a = number(a);
  std::optional<double> number_b = number(b);
  // Here 1.0 equals 1e0, and a number never equals a value that is none, such as null.
  if (number_a || number_b) return number_a == number_b;
  auto unblanked = [](std::string_view written) {
    std::string kept;
    for (char c : written) {
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
    }
    return kept;
  };
  // Order and spelling count in what is left: [1.0] differs from [1], and the same members in
  // another order make a different object.
  return unblanked(a) == unblanked(b);
}

}  // namespace terravex
