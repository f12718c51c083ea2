/*
 * Turns text into what a terminal may show, with control characters replaced by '?', or returns it
 * unchanged for other output. ShownBytesFor picks the mode, and TextForDisplay then applies it in
 * one pass over the bytes.
 */
#include "text/shown_bytes.h"

namespace terravex {
namespace {

constexpr char kHiddenControl = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
// The lead byte of the UTF-8 forms of U+0080 to U+00BF, the C1 controls among them.
constexpr unsigned char kC1Lead = 0xC2;

// Tab and line feed count too, so a text of several lines is shown as one.
bool IsC0OrDelete(unsigned char byte) {
  return byte < kFirstPrintable || byte == kDelete;
}

bool IsC1Byte(unsigned char byte) {
  return byte >= kFirstC1 && byte <= kLastC1;
}

}  // namespace

ShownBytes ShownBytesFor(bool terminal, CharacterSet set) {
  if (!terminal) return ShownBytes::AsTheyAre;
  return set == CharacterSet::Utf8 ? ShownBytes::Utf8Terminal : ShownBytes::EightBitTerminal;
}

std::string TextForDisplay(std::string_view text, ShownBytes shown) {
  if (shown == ShownBytes::AsTheyAre) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    bool control = IsC0OrDelete(byte);
    if (shown == ShownBytes::EightBitTerminal) {
      control = control || IsC1Byte(byte);
    } else if (byte == kC1Lead && i + 1 < text.size() &&
               IsC1Byte(static_cast<unsigned char>(text[i + 1]))) {
      // C2 9B gives a single '?', while C2 A9 fails the test and keeps both its bytes, as does a
      // C2 that ends the text.
      control = true;
      ++i;  // the two bytes are one character
    }
    out += control ? kHiddenControl : text[i];
  }
  return out;
}

}  // namespace terravex
