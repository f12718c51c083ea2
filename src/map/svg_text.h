// The pieces of an SVG document's text: numbers, escaped text and elements with attributes.
#pragma once

#include <string>
#include <string_view>

namespace terravex {

// A number with at most four decimals, without trailing zeros ("12.5", "-3", "0.0625").
void AppendSvgNumber(std::string& out, double value);

// Text for an XML attribute or element: the five markup characters as entities; ill-formed UTF-8,
// control characters but the line end, U+FFFE and U+FFFF as U+FFFD; the rest as it is.
void AppendXmlText(std::string& out, std::string_view text);

// An element written attribute by attribute:
//   SvgElement(out, "circle").Attribute("cx", 3).Attribute("fill", "#fff").End();
// End closes an empty element; Open leaves it open for content and a closing tag.
class SvgElement {
 public:
  SvgElement(std::string& out, std::string_view name);
  SvgElement& Attribute(std::string_view name, double value);
  SvgElement& Attribute(std::string_view name, std::string_view value);
  SvgElement& Attribute(std::string_view name, const char* value) {
    return Attribute(name, std::string_view(value));
  }
  // An attribute that is left out when its value is empty.
  SvgElement& AttributeIfAny(std::string_view name, std::string_view value) {
    return value.empty() ? *this : Attribute(name, value);
  }
  void End();
  void Open();

 private:
  std::string& out_;
};

// An element holding only text: <name attributes>text</name>.
void AppendTextElement(std::string& out, std::string_view name, std::string_view attributes,
                       std::string_view text);

}  // namespace terravex
