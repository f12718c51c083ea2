// How the tool tells a file's type by the end of its name: letter case does not count, so
// "CITY.SCN", "city.scn" and "City.Scn" end alike.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace terravex {

// Whether `name` ends in `ending` (such as ".scn"), without regard to letter case.
inline bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         AsciiUpper(name.substr(name.size() - ending.size())) == AsciiUpper(ending);
}

}  // namespace terravex
