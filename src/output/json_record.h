// One JSON Lines object read back for a rebuild: kind, position, bytes, file length. Other
// members are read and passed over, so that a line is taken only when it is a whole JSON object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terravex {

struct JsonRecord {
  std::string kind;                  // empty when the object has none
  std::optional<double> pos;         // "pos"
  std::optional<std::string> bytes;  // "bytes", the hexadecimal text as written
  std::optional<double> length;      // "length"
  bool cut = false;                  // "cut": bytes past the end of the file were read as 0
  // The file object's: the scenery file's name ("file", and "file_bytes" in hexadecimal when
  // the name is no UTF-8) and its digest ("sha256").
  std::optional<std::string> file;
  std::optional<std::string> file_bytes;
  std::optional<std::string> sha256;
};

// Reads one JSON object with its members; gives the fault when the text is no JSON object, or
// when one of the members above has a value of another type.
std::optional<std::string> ReadJsonRecord(std::string_view line, JsonRecord& record);

}  // namespace terravex
