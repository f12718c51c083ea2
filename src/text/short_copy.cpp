/*
 * Lengths above 32 come here from CopyShort; the ranges must not overlap.
 */
#include "text/short_copy.h"

namespace terravex {

void CopyLong(char* to, const char* from, std::size_t n) {
  std::memcpy(to, from, n);
}

}  // namespace terravex
