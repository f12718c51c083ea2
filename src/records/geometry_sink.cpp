#include "records/geometry_sink.h"

namespace terravex {
namespace {

// Each byte of a record is listed as two hexadecimal digits and a blank.
constexpr int kCharactersPerByte = 3;

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

std::string_view TrimmedBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string_view ListedDescription(std::string_view listed_text, int record_length,
                                   std::string& out) {
  out.clear();
  std::size_t i = 0;
  // The record's bytes, with any line end before or among them.
  for (int left = kCharactersPerByte * record_length; i < listed_text.size() && left > 0; ++i) {
    if (!IsLineEnd(listed_text[i])) --left;
  }
  while (i < listed_text.size()) {
    std::size_t end = i;
    while (end < listed_text.size() && !IsLineEnd(listed_text[end])) ++end;
    std::string_view line = TrimmedBlanks(listed_text.substr(i, end - i));
    if (line.starts_with('|')) line = TrimmedBlanks(line.substr(1));
    if (!line.empty()) {
      if (!out.empty()) out += '\n';
      out += line;
    }
    i = end + 1;
  }
  return out;
}

}  // namespace terravex
