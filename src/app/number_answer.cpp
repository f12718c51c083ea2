/*
 * Checks a typed number character by character while copying it into a form the C library reads,
 * then converts it. ParseNumberText does this work and may give an infinity; ParseNumberAnswer
 * calls it and turns an infinity into no value.
 */
#include "app/number_answer.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace terravex {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// From here on single precision skips whole numbers.
constexpr double kSingleExactLimit = 16777216.0;  // 2^24

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> ParseNumberText(std::string_view answer) {
  std::string_view text = TrimBlanks(answer);
  if (text.empty()) return 0.0;
  std::string number;  // the answer in the form strtof and strtod read
  std::size_t i = 0;
  auto take_sign = [&] {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  };
  auto take_digits = [&] {
    std::size_t first = i;
    while (i < text.size() && IsDigit(text[i])) number += text[i++];
    return i - first;
  };
  take_sign();
  std::size_t digits = take_digits();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    digits += take_digits();
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // A D exponent is rewritten because strtof and strtod do not read it: "1D3" becomes "1e3",
    // which is 1000.
    number += 'e';
    ++i;
    take_sign();
    if (take_digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  float single = std::strtof(number.c_str(), nullptr);
  // The range is that of single precision: 1e39 ends here although a double could hold it.
  if (std::isinf(single)) return static_cast<double>(single);
  double exact = std::strtod(number.c_str(), nullptr);
  // So 16777217 stays itself, where single precision would give 16777216.
  return std::fabs(exact) < kSingleExactLimit ? static_cast<double>(single) : exact;
}

std::optional<double> ParseNumberAnswer(std::string_view answer) {
  std::optional<double> value = ParseNumberText(answer);
  if (value && std::isinf(*value)) return std::nullopt;
  return value;
}

}  // namespace terravex
