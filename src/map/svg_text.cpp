#include "map/svg_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "text/utf8.h"

namespace terravex {
namespace {

constexpr int kDecimals = 4;
// What a character XML cannot hold, or a byte that is not UTF-8, becomes: U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Whether XML keeps the character: XML 1.0 holds no control but the line end (tab and CR would
// not read back as written), nor U+FFFE, U+FFFF; DEL and U+0080..U+009F show as nothing, so go.
bool XmlKeeps(char32_t code) {
  if (code == '\n') return true;
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
  return code != 0xFFFE && code != 0xFFFF;
}

// The bytes XML keeps as they stand, so that a run of them is copied at once: printable ASCII but
// the five that have entities, and the line end.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
  for (char c : std::string_view("&<>\"'")) plain[static_cast<unsigned char>(c)] = false;
  plain['\n'] = true;
  return plain;
}();

std::string_view EntityFor(char32_t code) {
  switch (code) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return {};
  }
}

}  // namespace

void AppendSvgNumber(std::string& out, double value) {
  char text[64];
  if (!std::isfinite(value)) value = 0;
  auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kDecimals);
  if (error != std::errc()) {
    out += '0';
    return;
  }
  // Trailing zeros and a bare point go; "-0" is written as "0".
  char* last = end;
  while (last[-1] == '0') --last;
  if (last[-1] == '.') --last;
  std::string_view number(text, static_cast<std::size_t>(last - text));
  out += number == "-0" ? "0" : number;
}

void AppendXmlText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t plain_end = i;
    while (plain_end < text.size() && kPlainBytes[static_cast<unsigned char>(text[plain_end])]) {
      ++plain_end;
    }
    if (plain_end > i) {
      out.append(text, i, plain_end - i);
      i = plain_end;
      continue;
    }
    Utf8Character character = ReadUtf8(text, i);
    std::string_view entity;
    if (!character.well_formed() || !XmlKeeps(character.code)) {
      out += kReplacement;
    } else if (entity = EntityFor(character.code); !entity.empty()) {
      out += entity;
    } else {
      out.append(text.substr(i, character.length));
    }
    i += character.length;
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

void SvgElement::Open() {
  out_ += '>';
}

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
