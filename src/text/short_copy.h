// Copies of the few bytes of a listing item, without a library call for each.
#pragma once

#include <cstddef>
#include <cstring>

namespace terravex {

// Copies longer than the short ones, out of line.
void CopyLong(char* to, const char* from, std::size_t n);

// Two overlapping moves of a fixed size cover every length up to twice that size.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    CopyLong(to, from, n);
  }
}

}  // namespace terravex
