#include "text/base64.h"

#include <string_view>

namespace terravex {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kBitsPerDigit = 6;
constexpr std::uint32_t kDigitMask = 63;

}  // namespace

void AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t size) {
  out.reserve(out.size() + (size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    std::size_t taken = size - i < 3 ? size - i : 3;
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (taken > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
    if (taken > 2) group |= bytes[i + 2];
    // Three bytes give four digits; a short group gives one digit more than its bytes, then "=".
    for (std::size_t d = 0; d < 4; ++d) {
      out += d <= taken ? kAlphabet[(group >> (18 - kBitsPerDigit * d)) & kDigitMask] : '=';
    }
  }
}

}  // namespace terravex
