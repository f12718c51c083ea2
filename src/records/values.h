// Conversions of record bytes into the values the decoders write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terravex {

// Coordinate units to miles, as the scenery's own single-precision constant.
inline constexpr float kMilesPerUnit = 0.13f;

// A byte pair (low byte first) as a coordinate: 0 stays 0, 1..49151 become 16384..65534 and
// 49152..65535 become 0..16383.
std::int32_t WordFromBytes(std::uint8_t low, std::uint8_t high);

// The value of two record bytes' four hex digits, high byte first: signed 16-bit in the short
// form, unsigned in the long one (written with "&" after the digits).
enum class HexForm : std::uint8_t { Short, Long };
double HexTextValue(std::uint8_t high, std::uint8_t low, HexForm form);

// A byte pair as a sign-and-magnitude fixed-point value in sixteenths: 16 x (A + B / 256).
float FixedPointValue(std::uint8_t first, std::uint8_t second);

// The colour name of a colour byte (a text of the program's own, so nothing is allocated).
std::string_view ColourName(std::uint8_t byte);

}  // namespace terravex
