/*
 * Appends SVG markup piece by piece to a caller's string. An element starts as an unfinished tag,
 * takes its attributes through chained calls, and is then finished by either End or Open, so
 * attributes have to come before that call. Attribute values and element text pass through the
 * number and text writers here, while element and attribute names are written as given.
 */
#include "app/svg_text.h"

#include <charconv>
#include <cmath>

namespace terravex {
namespace {

constexpr int kDecimals = 4;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr char kUnwritable = '?';

// The length of the UTF-8 sequence at text[i], or 0 when it is not a valid one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0                 ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 0;
  // The size check also guarantees that the second byte read below exists.
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points beyond U+10FFFF.
  unsigned char second = byte(i + 1);
  // For example, ED A0 80 would encode the surrogate U+D800, and F4 90 80 80 would encode
  // U+110000.
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second >= 0xA0) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second >= 0x90) return 0;
  return length;
}

}  // namespace

void AppendSvgNumber(std::string& out, double value) {
  char text[64];
  if (!std::isfinite(value)) value = 0;
  auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kDecimals);
  // The buffer bounds the magnitude: 1e60 needs 61 digits, a point and 4 decimals, 66 characters
  // in all, so it is written as 0.
  if (error != std::errc()) {
    out += '0';
    return;
  }
  // Trailing zeros and a bare point go; "-0" is written as "0".
  char* last = end;
  while (last[-1] == '0') --last;
  // The point stops the loop above, so 100.0000 becomes "100." and then "100", keeping its
  // whole-number zeros.
  if (last[-1] == '.') --last;
  std::string_view number(text, static_cast<std::size_t>(last - text));
  // A tiny negative such as -0.00001 rounds to "-0.0000" and arrives here as "-0".
  out += number == "-0" ? "0" : number;
}

void AppendXmlText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    auto code = static_cast<unsigned char>(c);
    if (code >= 0x80) {
      std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out += kUnwritable;
        // Only one byte is skipped, so a valid character right after a broken sequence is still
        // kept.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\n':
        out += c;
        break;
      default:
        // Tab and carriage return are replaced too; newline is the one control character kept.
        out += code < kFirstPrintable || code == 0x7F ? kUnwritable : c;
    }
    ++i;
  }
}

SvgElement::SvgElement(std::string& out, std::string_view name) : out_(out) {
  out_ += '<';
  out_ += name;
}

SvgElement& SvgElement::Attribute(std::string_view name, double value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendSvgNumber(out_, value);
  out_ += '"';
  return *this;
}

SvgElement& SvgElement::Attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendXmlText(out_, value);
  out_ += '"';
  return *this;
}

void SvgElement::End() {
  out_ += "/>\n";
}

// Writes no closing tag; that is left to the caller.
void SvgElement::Open() {
  out_ += '>';
}

// `attributes` goes in verbatim, so its values must already be quoted and escaped; only `text` is
// escaped here.
void AppendTextElement(std::string& out, std::string_view name, std::string_view attributes,
                       std::string_view text) {
  out += '<';
  out += name;
  if (!attributes.empty()) {
    out += ' ';
    out += attributes;
  }
  out += '>';
  AppendXmlText(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

}  // namespace terravex
