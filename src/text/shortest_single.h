// The shortest decimal that reads back to a single, in the plain form std::to_chars gives it,
// worked out in 64-bit integers for the values the records hold most: singles that are not whole
// from 1/16 up to 2^23 (coordinates, sixteenths, tenths). Any other value is left to the caller.
#pragma once

#include <cstddef>

namespace terravex {

// Room the text may take: a sign, eight whole digits, the point and eleven decimals.
constexpr std::size_t kQuickSingleMax = 24;

// Writes the text to out and gives its length, or gives 0 and writes nothing for a value outside
// the quick class (whole, below 1/16 or from 2^23 on in magnitude, not finite).
std::size_t QuickShortestSingle(float value, char* out);

}  // namespace terravex
