#include "records/values.h"

#include <array>

#include "text/number_text.h"

namespace terravex {
namespace {

constexpr std::int32_t kWordOffset = 49152;  // words from here on wrap round to 0
constexpr std::int32_t kWordWrap = 65535;
constexpr std::uint32_t kSignedWordLimit = 32768;
constexpr std::int32_t kWordRange = 65536;

constexpr int kFixedPointNegative = 128;  // first bytes above this are negative magnitudes
constexpr float kSixteenths = 16.0f;
constexpr float kByteScale = 256.0f;

double ReadHexValue(std::uint32_t v, HexForm form) {
  if (form == HexForm::Short && v >= kSignedWordLimit) {
    return static_cast<double>(static_cast<std::int32_t>(v) - kWordRange);
  }
  return static_cast<double>(v);
}

// Names of the colour bytes: the 16 bytes with equal halves (00, 11, ... FF) and the low bytes
// 01 to 0F share a name; 0E and 0F are both white.
constexpr std::array<std::string_view, 16> kColourNames = {"Black",
                                                           "Dark Green",
                                                           "Dark Blue",
                                                           "Light Blue",
                                                           "Dark Yellow (Gold?)",
                                                           "Light Grey",
                                                           "Blue",
                                                           "77777",
                                                           "Brown",
                                                           "Bright Yellow",
                                                           "Dark Grey",
                                                           "Light Green",
                                                           "Red",
                                                           "Dark Wellow (Gold)",
                                                           "White",
                                                           "White"};

constexpr std::string_view kUnknownColour = "  ???? - ";

// Every colour byte's name, made at compile time: a named colour when its halves are equal or its
// high half is 0, else the unknown mark and the byte's two hex digits.
struct ColourText {
  std::array<char, 24> text{};
  std::size_t size = 0;
};

constexpr std::array<ColourText, 256> kColourTexts = [] {
  std::array<ColourText, 256> texts{};
  for (std::size_t byte = 0; byte < texts.size(); ++byte) {
    std::size_t high = byte >> 4;
    std::size_t low = byte & 15;
    ColourText& colour = texts[byte];
    auto append = [&colour](std::string_view part) {
      for (char c : part) colour.text[colour.size++] = c;
    };
    if (high == low || high == 0) {
      append(kColourNames[low]);
    } else {
      char digits[2] = {};
      HexByteDigits(static_cast<std::uint8_t>(byte), digits);
      append(kUnknownColour);
      append(std::string_view(digits, 2));
    }
  }
  return texts;
}();

}  // namespace

std::int32_t WordFromBytes(std::uint8_t low, std::uint8_t high) {
  std::int32_t w = low + 256 * high;
  if (w == 0) return 0;
  std::int32_t r = w - kWordOffset;
  return r < 0 ? r + kWordWrap : r;
}

double HexTextValue(std::uint8_t high, std::uint8_t low, HexForm form) {
  return ReadHexValue(static_cast<std::uint32_t>(high) * 256 + low, form);
}

float FixedPointValue(std::uint8_t first, std::uint8_t second) {
  // Sign and magnitude: the fraction joins the magnitude before the sign is applied.
  int magnitude = first;
  float sign = 1.0f;
  if (magnitude > kFixedPointNegative) {
    magnitude = 256 - magnitude;
    sign = -1.0f;
  }
  return (static_cast<float>(magnitude) * kSixteenths +
          static_cast<float>(second) * kSixteenths / kByteScale) *
         sign;
}

std::string_view ColourName(std::uint8_t byte) {
  const ColourText& colour = kColourTexts[byte];
  return {colour.text.data(), colour.size};
}

}  // namespace terravex
