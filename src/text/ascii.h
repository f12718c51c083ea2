// Letter case in ASCII, as the tool compares names and answers: other bytes are left as they
// are, so "CITY.SCN", "city.scn" and "City.Scn" end alike.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace terravex {

inline char AsciiUpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper case in ASCII; other bytes unchanged.
inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpperChar(c);
  return upper;
}

inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpperChar(x) == AsciiUpperChar(y);
         });
}

// Whether `name` ends in `ending` (such as ".scn"), without regard to letter case.
inline bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         EqualIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

}  // namespace terravex
