// A number as the listing writes it: its value together with its kind, since the written
// digits depend on the kind (sign position, 7 or 15 significant digits, "E" or "D").
#pragma once

#include <cstdint>

namespace terravex {

enum class NumberKind : std::uint8_t { Int16, Whole, Single, Double };

struct Number {
  NumberKind kind;
  double value;  // a Single is held widened exactly from its float

  static constexpr Number int16(std::int32_t v) { return {NumberKind::Int16, double(v)}; }
  // A whole number beyond 16 bits (a word, a length): every digit is written, exact up to 2^53.
  static constexpr Number whole(std::int64_t v) { return {NumberKind::Whole, double(v)}; }
  static constexpr Number single(float v) { return {NumberKind::Single, double(v)}; }
  static constexpr Number real(double v) { return {NumberKind::Double, v}; }

  constexpr bool is_integer_kind() const {
    return kind == NumberKind::Int16 || kind == NumberKind::Whole;
  }
};

}  // namespace terravex
