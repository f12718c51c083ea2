// One JSON Lines object read back for a rebuild: the members the rebuild and its checks use.
// Other members are read and passed over, so that a line is taken only when it is a whole JSON
// object. Numbers are kept as written, so that a whole number is read exactly or refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terravex {

struct JsonRecord {
  std::string kind;                   // empty when the object has none
  std::optional<std::string> pos;     // "pos", the number as written
  std::optional<std::string> bytes;   // "bytes", the hexadecimal text as written
  std::optional<std::string> length;  // "length", the number as written
  std::optional<std::string> start;   // "start" of the file object
  std::optional<std::string> stop;    // "stop" of the file object
  std::optional<std::string> type;    // "type": the file's scenery type, or a record's code
  std::optional<std::string> status;  // "status" of the end object
  std::optional<std::string> text;    // "text", as its escapes spell it
  std::optional<std::string> fields;  // "fields", the object's JSON text as written
  bool cut = false;                   // "cut": bytes past the end of the file were read as 0
  // The file object's: the scenery file's name ("file", and "file_bytes" in hexadecimal when
  // the name is no UTF-8) and its digest ("sha256").
  std::optional<std::string> file;
  std::optional<std::string> file_bytes;
  std::optional<std::string> sha256;
};

// Reads one JSON object with its members; gives the fault when the text is no JSON object, or
// when one of the members above has a value of another type.
std::optional<std::string> ReadJsonRecord(std::string_view line, JsonRecord& record);

// A number as written in JSON when it is a whole number from `lowest` to `highest` in plain
// digits; none for a fraction, an exponent or a number out of that range.
std::optional<std::int64_t> WholeNumber(std::string_view written, std::int64_t lowest,
                                        std::int64_t highest);

// A member's value as the member's text shows it in a message: a string's text, or the JSON
// as written, cut at a readable length.
std::string ShownValue(std::string_view written);

// The text of a JSON string as written; none when the value is no string.
std::optional<std::string> JsonStringValue(std::string_view written);

// One member of a JSON object: its name and its value's JSON text as written.
struct JsonMember {
  std::string name;
  std::string value;
};

// The members of a JSON object, in their order; none when the text is no JSON object.
std::optional<std::vector<JsonMember>> ReadJsonMembers(std::string_view object);

// Whether two JSON values as written are the same value: strings by their text, numbers by
// the value they spell, anything else by its text without blanks.
bool SameJsonValue(std::string_view a, std::string_view b);

}  // namespace terravex
