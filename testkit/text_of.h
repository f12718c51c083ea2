// The texts of the text engine as strings, for the tests: the engine itself writes into
// character buffers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "text/number_text.h"
#include "text/print_template.h"

namespace terravex::testkit {

inline std::string NumberTextOf(Number n) {
  char text[kNumberTextMax];
  return std::string(text, NumberText(n, text));
}

inline std::string HexTextOf(std::int32_t value) {
  char text[kHexTextMax];
  return std::string(text, HexText(value, text));
}

inline std::string RoundedHexTextOf(double x) {
  char text[kHexTextMax];
  return std::string(text, RoundedHexText(x, text));
}

// The template filled with the values (as many passes over it as the values need).
inline std::string FilledText(const PrintTemplate& tpl, const TemplateValue* values,
                              std::size_t count) {
  std::size_t passes = count / static_cast<std::size_t>(tpl.field_count()) + 1;
  std::string text(passes * tpl.max_length(), '\0');
  text.resize(static_cast<std::size_t>(tpl.Fill(values, count, text.data()) - text.data()));
  return text;
}
inline std::string FilledText(const PrintTemplate& tpl,
                              std::initializer_list<TemplateValue> values) {
  return FilledText(tpl, values.begin(), values.size());
}

// One value in a digit field of the shape, by the fast path or by the general digit rules.
inline std::string DigitFieldText(Number value, int positions, bool has_point, int decimals,
                                  bool groups) {
  std::string text(static_cast<std::size_t>(positions + decimals) + kDigitFieldSlack, '\0');
  char* end = FillDigitField(value, positions, has_point, decimals, groups, text.data());
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}
inline std::string GeneralDigitFieldText(Number value, int positions, bool has_point, int decimals,
                                         bool groups) {
  std::string text(static_cast<std::size_t>(positions + decimals) + kDigitFieldSlack, '\0');
  char* end = FillDigitFieldGeneral(value, positions, has_point, decimals, groups, text.data());
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

}  // namespace terravex::testkit
