#include "text/print_template.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "text/fast_path_check.h"
#include "text/number_text.h"
#include "text/short_copy.h"

namespace terravex {
namespace {

// A digit field this wide or wider is a programming error of the template.
constexpr int kMaxFieldWidth = 25;
// A field that needs more than this many characters beyond its width loses its layout.
constexpr int kMaxMarkedExcess = 4;

constexpr char kDigitMark = '#';
constexpr char kGroupMark = ',';
constexpr char kPoint = '.';
constexpr char kStringMark = '\\';

using Piece = PrintTemplate::Piece;

// Reads a digit field starting at i (a '#', or a '.' followed by '#'); returns the index after.
std::size_t ReadDigitField(std::string_view t, std::size_t i, Piece& field) {
  field.type = Piece::Type::DigitField;
  // Positions before the point: '#', and ',' standing among them (a run of commas counts only
  // when another '#' follows it).
  while (i < t.size()) {
    if (t[i] == kDigitMark) {
      ++field.positions;
      ++i;
      continue;
    }
    if (t[i] == kGroupMark && field.positions > 0) {
      std::size_t j = i;
      while (j < t.size() && t[j] == kGroupMark) ++j;
      if (j < t.size() && t[j] == kDigitMark) {
        field.groups = true;
        field.positions += static_cast<int>(j - i);
        i = j;
        continue;
      }
    }
    break;
  }
  if (i < t.size() && t[i] == kPoint) {
    field.has_point = true;
    ++i;
    while (i < t.size() && t[i] == kDigitMark) {
      ++field.decimals;
      ++i;
    }
  }
  if (field.positions + (field.has_point ? 1 : 0) + field.decimals >= kMaxFieldWidth) {
    throw std::invalid_argument("digit field of 25 or more characters");
  }
  return i;
}

// The length of a string field starting at i ("\", spaces, "\"), or 0 when none starts there.
std::size_t StringFieldLength(std::string_view t, std::size_t i) {
  if (t[i] != kStringMark) return 0;
  std::size_t j = i + 1;
  while (j < t.size() && t[j] == ' ') ++j;
  return j < t.size() && t[j] == kStringMark ? j - i + 1 : 0;
}

bool StartsDigitField(std::string_view t, std::size_t i) {
  return t[i] == kDigitMark || (t[i] == kPoint && i + 1 < t.size() && t[i + 1] == kDigitMark);
}

// The end of the output in the caller's buffer, which has room for everything written to it.
struct CharOutput {
  char* end;
  void push_back(char c) { *end++ = c; }
  void append(std::string_view text) {
    CopyShort(end, text.data(), text.size());
    end += text.size();
  }
  void append(const char* text, std::size_t size) { append(std::string_view(text, size)); }
  void append(std::size_t count, char c) {
    std::memset(end, c, count);
    end += count;
  }
};

// Room for n more characters at the end of the output, to be written in place.
char* Grow(CharOutput& out, std::size_t n) {
  char* start = out.end;
  out.end += n;
  return start;
}

void AppendRepeated(CharOutput& out, char c, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), c);
}

// The two helpers below run for every digit field of the listing; they are always inlined so
// that the field's text is written without a call per piece.

// The integer part: `whole` digits taken from the digit string, zeros after it runs out, with a
// comma between groups of three counted from the point when the field groups.
[[gnu::always_inline]] inline void AppendIntegerPart(const char* digits, int count, int whole,
                                                     bool groups, CharOutput& out) {
  for (int i = 0; i < whole; ++i) {
    if (groups && i > 0 && (whole - i) % 3 == 0) out.push_back(',');
    out.push_back(i < count ? digits[i] : '0');
  }
}

// How many characters the part before the point needs beyond the field's positions: the
// integer digits, their commas and the minus sign.
int IntegerExcess(int whole, bool groups, bool negative, int positions) {
  int needed = whole + (negative ? 1 : 0);
  if (groups && whole > 0) needed += (whole - 1) / 3;
  return needed - positions;
}

// The part before the point, excess at most 4: "%" and the integer part when too wide, else
// blanks, the sign and the integer part, or a lone "0" below 1 where there is room.
[[gnu::always_inline]] inline void AppendBeforePoint(const char* digits, int count, int whole,
                                                     bool groups, bool negative, int excess,
                                                     CharOutput& out) {
  const bool lone_zero = whole == 0 && excess < 0;
  if (excess > 0) {
    out.push_back('%');
  } else {
    AppendRepeated(out, ' ', lone_zero ? -excess - 1 : -excess);
  }
  if (negative) out.push_back('-');
  if (lone_zero) {
    out.push_back('0');
  } else {
    AppendIntegerPart(digits, count, whole, groups, out);
  }
}

void FillStringField(std::string_view text, int width, CharOutput& out) {
  auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
  } else {
    out.append(text);
    out.append(w - text.size(), ' ');
  }
}

// Out of line: the listing needs it for few values, and the fast path stays small inlined.
[[gnu::noinline]] void FillDigitFieldGeneralTo(Number value, int positions, bool has_point,
                                               int decimals, bool groups, CharOutput& out) {
  DecimalDigits d = SixteenDigits(value);  // integers exact, reals unrounded 16 digits
  const bool negative = d.negative;        // the sign before rounding
  const int places = has_point ? decimals : 0;

  // Round to the digits the field can show: the integer digits plus the decimals.
  bool zero = d.count == 1 && d.digits[0] == '0';
  if (!zero) {
    int integer_digits = d.count + d.exponent;
    int keep = integer_digits + places;
    if (keep > 0) {
      RoundDigitsHalfUp(d, keep);
    } else if (keep == 0 && d.digits[0] >= '5') {
      d.digits[0] = '1';  // a half or more of the last place rounds up to one unit of it
      d.count = 1;
      d.exponent = integer_digits;
    } else {
      zero = true;
    }
  }
  const int lead = zero ? 0 : d.count + d.exponent;  // negative for values far below 1
  const int whole = lead > 0 ? lead : 0;

  const int excess = IntegerExcess(whole, groups, negative, positions);
  if (excess > kMaxMarkedExcess) {
    // No layout can hold it: the mark, then the value in exponent form.
    out.push_back('%');
    DecimalDigits plain = SixteenDigits(value);
    RoundDigitsHalfUp(plain, PlainSignificantDigits(value.kind));
    if (negative) out.push_back('-');
    char text[kNumberTextMax];
    char* end = WriteExponentForm(plain, ExponentLetter(value.kind), text);
    out.append(text, static_cast<std::size_t>(end - text));
    return;
  }
  AppendBeforePoint(d.digits, d.count, whole, groups, negative, excess, out);

  if (!has_point) return;
  out.push_back('.');
  if (zero) {
    AppendRepeated(out, '0', places);
    return;
  }
  int written = 0;
  for (; written < -lead && written < places; ++written) out.push_back('0');
  for (int i = whole; i < d.count && written < places; ++i, ++written) out.push_back(d.digits[i]);
  AppendRepeated(out, '0', places - written);
}

// Powers of ten that fit in 64 bits.
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();
// Values of at most this many digits are exact in their sixteen starting digits.
constexpr int kExactDigits = 16;
constexpr int kMaxDecimals = 8;

// The two decimal digits of every number below 100, so that digits are written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

// Writes the last `count` decimal digits of v, leading zeros included, so that they end at end.
[[gnu::always_inline]] inline void WriteFixedDigits(std::uint32_t v, int count, char* end) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (v % 100)], 2);
    v /= 100;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + v % 10);
}

// Writes the decimal digits of v > 0 so that they end at end; returns where they start.
template <typename Unsigned>
[[gnu::always_inline]] inline char* WriteDigitsBackward(Unsigned v, char* end) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (v % 100)], 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * v], 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// The blanks a field's integer part is laid on: one fixed store covers every field's positions.
constexpr std::size_t kBlankRun = 32;
static_assert(kBlankRun <= kDigitFieldSlack && kMaxFieldWidth <= static_cast<int>(kBlankRun),
              "the blank run must cover a whole field and stay within its room");

// Whole part and decimals of a count of units of the last decimal; the common decimal counts
// divide by constants.
void SplitUnits(std::uint64_t units, int places, std::uint64_t& integer, std::uint64_t& fraction) {
  switch (places) {
    case 0:
      integer = units;
      fraction = 0;
      return;
    case 1:
      integer = units / 10;
      fraction = units % 10;
      return;
    case 4:
      integer = units / 10000;
      fraction = units % 10000;
      return;
    default:
      integer = units / kPowersOfTen[static_cast<std::size_t>(places)];
      fraction = units % kPowersOfTen[static_cast<std::size_t>(places)];
  }
}

// scaled / 10^fraction_digits (17 to 20 digits) in units of the field's last decimal: half up to
// 16 digits first, as every real is, then to the decimals. False when that overflows 64 bits.
bool LongExactUnits(std::uint64_t scaled, int fraction_digits, int places, std::uint64_t& units) {
  std::size_t digits = kExactDigits + 1;
  while (digits < kPowersOfTen.size() && scaled >= kPowersOfTen[digits]) ++digits;
  const std::uint64_t dropped = kPowersOfTen[digits - kExactDigits];
  std::uint64_t starting = scaled / dropped;
  const std::uint64_t rest = scaled % dropped;
  if (rest >= dropped - rest) ++starting;  // a half or more
  // The value is starting x 10^(digits - 16 - fraction_digits); the field counts 10^-places.
  const int shift = static_cast<int>(digits) - kExactDigits - fraction_digits + places;
  if (shift >= 0) {
    return static_cast<std::size_t>(shift) < kPowersOfTen.size() &&
           !__builtin_mul_overflow(starting, kPowersOfTen[static_cast<std::size_t>(shift)], &units);
  }
  if (static_cast<std::size_t>(-shift) >= kPowersOfTen.size()) {
    units = 0;  // at most 10^16 over 10^20: far below half a unit
    return true;
  }
  const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(-shift)];
  units = starting / unit;
  const std::uint64_t below = starting % unit;
  if (below >= unit - below) ++units;
  return true;
}

// The same powers as reals, exact.
constexpr std::array<double, kMaxDecimals + 1> kRealPowersOfTen = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                                   1e5, 1e6, 1e7, 1e8};
// The quick classes count at most this many units of the last decimal.
constexpr double kQuickUnitsLimit = 4294967296.0;  // 2^32
// Below this a single has more than 27 fraction bits, beyond the exact forms of 64 bits.
constexpr double kQuickSingleLeast = 0.0625;
// A single this near a half unit of the last decimal is left to the exact steps: rounding its
// starting 16 digits first may decide it (those digits are exact to 5 x 10^-7 of a unit here).
constexpr double kTieMargin = 1.0 / (1 << 19);

// The usual case of a digit field, no groups and room for the sign and digits: right-aligned
// on blanks, the sign before them, a lone "0" below 1 where there is room. False, with nothing
// written, for a value too wide for that.
template <typename Unsigned>
[[gnu::always_inline]] inline bool WriteRightAligned(Unsigned integer, Unsigned fraction,
                                                     bool negative, int positions, bool has_point,
                                                     int places, CharOutput& out) {
  const int room = positions - (negative ? 1 : 0);
  if (room < 0 || (static_cast<std::size_t>(room) < kPowersOfTen.size() &&
                   integer >= kPowersOfTen[static_cast<std::size_t>(room)])) {
    return false;
  }
  char* const start = out.end;
  std::memset(start, ' ', kBlankRun);
  char* const end = start + positions;
  char* first = end;
  if (integer > UINT32_MAX) {
    first = WriteDigitsBackward<std::uint64_t>(integer, end);
  } else if (integer != 0) {
    first = WriteDigitsBackward(static_cast<std::uint32_t>(integer), end);
  } else if (room > 0) {
    *--first = '0';
  }
  if (negative) first[-1] = '-';
  out.end = end;
  if (!has_point) return true;
  *out.end++ = '.';
  WriteFixedDigits(static_cast<std::uint32_t>(fraction), places, out.end + places);  // < 10^8
  out.end += places;
  return true;
}

// The field's units of the commonest values without their exact decimal form: a whole number of
// an integer kind, and a single, whose magnitude times 10^places (at most 10^8, 27 bits) is
// exact in a double, so that it rounds half up by its whole part and the rest. False for other
// values, which take the exact steps.
[[gnu::always_inline]] inline bool QuickUnits(Number value, int places, std::uint64_t& units) {
  const double magnitude = std::fabs(value.value);
  const double scaled = magnitude * kRealPowersOfTen[static_cast<std::size_t>(places)];
  if (!(scaled < kQuickUnitsLimit)) return false;
  const auto whole = static_cast<std::uint64_t>(scaled);
  const double rest = scaled - static_cast<double>(whole);
  if (value.is_integer_kind()) {
    if (rest != 0) return false;  // a value between wholes, which the kind rounds to even
    units = whole;
    return true;
  }
  if (value.kind != NumberKind::Single) return false;
  if (magnitude == 0) {
    units = 0;
    return true;
  }
  if (magnitude < kQuickSingleLeast || std::fabs(rest - 0.5) <= kTieMargin) return false;
  units = whole + (rest > 0.5 ? 1 : 0);
  return true;
}

// The digit field of a value whose exact decimal fits in 64 bits, rounded in integer steps.
// False, with nothing written, for other values and for one too wide for the "%" form.
[[gnu::always_inline]] inline bool FillShortDigitField(Number value, int positions, bool has_point,
                                                       int decimals, bool groups, CharOutput& out) {
  const int places = has_point ? decimals : 0;
  if (places > kMaxDecimals) return false;
  std::uint64_t units = 0;
  // The sign before rounding; a negative zero has none.
  bool negative = value.value < 0;  // a quick value is whole when its kind is an integer
  if (!QuickUnits(value, places, units)) {
    const double v =
        value.is_integer_kind() ? static_cast<double>(RoundHalfEven(value.value)) : value.value;
    std::uint64_t scaled = 0;  // |v| = scaled / 10^fraction_digits = numerator / 2^fraction_digits
    std::uint64_t numerator = 0;
    int fraction_digits = 0;
    if (!ExactDecimal(std::fabs(v), scaled, fraction_digits, &numerator)) return false;
    if (scaled >= kPowersOfTen[kExactDigits]) {
      if (!LongExactUnits(scaled, fraction_digits, places, units)) return false;
    } else if (__builtin_mul_overflow(numerator, kPowersOfTen[static_cast<std::size_t>(places)],
                                      &units)) {
      return false;
    } else if (fraction_digits > 0) {
      // The value in units of the field's last decimal, rounded half up: shifts, not divisions.
      std::uint64_t rest = units & ((std::uint64_t{1} << fraction_digits) - 1);
      units >>= fraction_digits;
      if (rest >= std::uint64_t{1} << (fraction_digits - 1)) ++units;  // a half or more
    }
    negative = v < 0;
  }
  std::uint64_t integer = 0;
  std::uint64_t fraction = 0;
  SplitUnits(units, places, integer, fraction);
  if (!groups &&
      WriteRightAligned(integer, fraction, negative, positions, has_point, places, out)) {
    return true;
  }

  char digits[20];
  int whole = 0;  // integer digits; a value below 1 has none
  if (integer != 0) {
    whole = static_cast<int>(std::to_chars(digits, digits + sizeof digits, integer).ptr - digits);
  }
  const int excess = IntegerExcess(whole, groups, negative, positions);
  if (excess > kMaxMarkedExcess) return false;
  AppendBeforePoint(digits, whole, whole, groups, negative, excess, out);
  if (!has_point) return true;
  out.push_back('.');
  // The decimals are written in place from the last one back.
  char* decimals_text = Grow(out, static_cast<std::size_t>(places));
  std::uint64_t rest = fraction;
  for (int i = places - 1; i >= 0; --i) {
    decimals_text[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return true;
}

// Under the fast path check: the general rules' text of a field the fast path wrote at start.
[[gnu::noinline]] void CheckDigitField(Number value, int positions, bool has_point, int decimals,
                                       bool groups, const char* start, const char* end) {
  char general[kMaxFieldWidth + kDigitFieldSlack];
  CharOutput out{general};
  FillDigitFieldGeneralTo(value, positions, has_point, decimals, groups, out);
  FastPathCheck::Compare("a digit field",
                         std::string_view(start, static_cast<std::size_t>(end - start)),
                         std::string_view(general, static_cast<std::size_t>(out.end - general)));
}

[[gnu::always_inline]] inline void FillDigitFieldTo(Number value, int positions, bool has_point,
                                                    int decimals, bool groups, CharOutput& out) {
  char* const start = out.end;
  if (!FillShortDigitField(value, positions, has_point, decimals, groups, out)) {
    FillDigitFieldGeneralTo(value, positions, has_point, decimals, groups, out);
  } else if (FastPathCheck::on()) {
    CheckDigitField(value, positions, has_point, decimals, groups, start, out.end);
  }
}

// The digit field shapes of the listing's templates, each written by a writer of its own in
// which the shape is a constant; index 0 stands for every other shape.
struct DigitShape {
  int positions;
  bool has_point;
  int decimals;
};
constexpr DigitShape kDigitShapes[] = {{0, false, 0}, {5, true, 4},  {4, true, 4},
                                       {5, true, 1},  {4, true, 1},  {3, true, 1},
                                       {2, false, 0}, {5, false, 0}, {6, false, 0}};
constexpr std::size_t kShapeCount = std::size(kDigitShapes);

// The shape's index, or 0 for a shape without a writer of its own.
std::uint8_t DigitShapeIndex(int positions, bool has_point, int decimals, bool groups) {
  if (groups) return 0;
  for (std::size_t i = 1; i < kShapeCount; ++i) {
    const DigitShape& shape = kDigitShapes[i];
    if (shape.positions == positions && shape.has_point == has_point &&
        (!has_point || shape.decimals == decimals)) {
      return static_cast<std::uint8_t>(i);
    }
  }
  return 0;
}

// The quick class of values written right-aligned in a shape known when compiled: the units'
// split and the digit runs take constant counts. False, with nothing written, for other values.
template <std::size_t kShape>
[[gnu::always_inline]] inline bool FillShaped(Number value, CharOutput& out) {
  constexpr DigitShape kField = kDigitShapes[kShape];
  constexpr int kPlaces = kField.has_point ? kField.decimals : 0;
  constexpr auto kScale = static_cast<std::uint32_t>(kPowersOfTen[kPlaces]);
  std::uint64_t units = 0;
  if (!QuickUnits(value, kPlaces, units)) return false;
  const auto quick = static_cast<std::uint32_t>(units);  // below the quick classes' 2^32
  return WriteRightAligned(quick / kScale, quick % kScale, value.value < 0, kField.positions,
                           kField.has_point, kPlaces, out);
}

// Any digit field by the steps for any shape, out of line for the shaped writers' rare values.
[[gnu::noinline]] char* FillAnyDigitField(Number value, int positions, bool has_point, int decimals,
                                          bool groups, char* start) {
  CharOutput out{start};
  FillDigitFieldTo(value, positions, has_point, decimals, groups, out);
  return out.end;
}

// The writer of a field of one shape: its quick class inline, other values by the steps.
template <std::size_t kShape>
char* WriteShapedField(Number value, char* start) {
  constexpr DigitShape kField = kDigitShapes[kShape];
  CharOutput out{start};
  if (!FillShaped<kShape>(value, out)) {
    return FillAnyDigitField(value, kField.positions, kField.has_point, kField.decimals, false,
                             start);
  }
  if (FastPathCheck::on()) {
    CheckDigitField(value, kField.positions, kField.has_point, kField.decimals, false, start,
                    out.end);
  }
  return out.end;
}

template <std::size_t... kShape>
constexpr std::array<char* (*)(Number, char*), kShapeCount> ShapeWriters(
    std::index_sequence<kShape...>) {
  return {nullptr, &WriteShapedField<kShape + 1>...};
}
// The writer of each shape; none for index 0.
constexpr auto kShapeWriters = ShapeWriters(std::make_index_sequence<kShapeCount - 1>{});

// Literal texts up to this long are copied in one fixed move, which may read and write past
// their end: the template's copy of its text and every pass's room have these bytes to spare.
constexpr std::size_t kLiteralMove = 32;

}  // namespace

PrintTemplate::PrintTemplate(std::string_view text) {
  text_.reserve(text.size() + kLiteralMove);
  text_.append(text);
  text_.append(kLiteralMove, ' ');
  const std::string_view t(text_.data(), text.size());
  std::size_t literal_start = 0;
  auto close_literal = [&](std::size_t end) {
    if (end > literal_start) {
      Piece literal{Piece::Type::Literal, t.substr(literal_start, end - literal_start)};
      pieces_.push_back(literal);
    }
  };
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t string_length = StringFieldLength(t, i);
    if (string_length == 0 && !StartsDigitField(t, i)) {
      ++i;
      continue;
    }
    close_literal(i);
    Piece field{Piece::Type::StringField, {}};
    if (string_length > 0) {
      field.width = static_cast<int>(string_length);
      i += string_length;
    } else {
      i = ReadDigitField(t, i, field);
    }
    pieces_.push_back(field);
    ++field_count_;
    literal_start = i;
  }
  close_literal(t.size());
  if (field_count_ == 0) throw std::invalid_argument("template without a field");
  auto run_of = [&](std::string_view literal) {
    return LiteralRun{static_cast<std::uint32_t>(literal.data() - text_.data()),
                      static_cast<std::uint32_t>(literal.size())};
  };
  for (const Piece& piece : pieces_) {
    if (piece.type == Piece::Type::Literal) {
      (steps_.empty() ? lead_ : steps_.back().after) = run_of(piece.literal);
    } else {
      steps_.push_back({piece.type,
                        piece.has_point,
                        piece.groups,
                        kShapeWriters[DigitShapeIndex(piece.positions, piece.has_point,
                                                      piece.decimals, piece.groups)],
                        piece.positions,
                        piece.decimals,
                        piece.width,
                        {}});
      digits_only_ &= piece.type == Piece::Type::DigitField;
    }
  }
  max_length_ = kLiteralMove;
  for (const Piece& piece : pieces_) {
    if (piece.type != Piece::Type::Literal) fields_.push_back(&piece);
    switch (piece.type) {
      case Piece::Type::Literal:
        max_length_ += piece.literal.size();
        for (char c : piece.literal) printable_ &= static_cast<unsigned char>(c) >= ' ';
        break;
      case Piece::Type::StringField:
        max_length_ += static_cast<std::size_t>(piece.width);
        break;
      case Piece::Type::DigitField:
        max_length_ +=
            static_cast<std::size_t>(piece.positions + piece.decimals) + kDigitFieldSlack;
        break;
    }
  }
}

PrintTemplate::PrintTemplate(std::string_view text,
                             std::initializer_list<std::string_view> field_names)
    : PrintTemplate(text) {
  if (field_names.size() != static_cast<std::size_t>(field_count_)) {
    throw std::invalid_argument("template with a name count unlike its field count");
  }
  field_names_.assign(field_names);
}

[[gnu::always_inline]] inline char* PrintTemplate::FillDigitSlot(const Step& field, Number value,
                                                                 char* start) {
  if (field.writer) return field.writer(value, start);
  CharOutput out{start};
  FillDigitFieldTo(value, field.positions, field.has_point, field.decimals, field.groups, out);
  return out.end;
}

void PrintTemplate::CopyLiteral(LiteralRun run, char*& out) const {
  const char* from = text_.data() + run.offset;
  if (run.size <= kLiteralMove) {
    std::memcpy(out, from, kLiteralMove);
  } else {
    std::memcpy(out, from, run.size);
  }
  out += run.size;
}

char* PrintTemplate::Fill(const TemplateValue* values, std::size_t count, char* start) const {
  CharOutput out{start};
  // Each value takes the next field; after the last field the template starts again.
  std::size_t step = 0;
  for (std::size_t v = 0; v < count; ++v) {
    if (step == 0) CopyLiteral(lead_, out.end);
    const Step& field = steps_[step];
    const TemplateValue& value = values[v];
    if (field.type == Piece::Type::StringField) {
      if (!value.is_text()) throw std::invalid_argument("number for a string field");
      FillStringField(value.text(), field.width, out);
    } else {
      if (value.is_text()) throw std::invalid_argument("text for a digit field");
      out.end = FillDigitSlot(field, value.number(), out.end);
    }
    CopyLiteral(field.after, out.end);
    if (++step == steps_.size()) step = 0;
  }
  return out.end;
}

char* PrintTemplate::FillNumbers(const Number* values, std::size_t count, char* start) const {
  if (!digits_only_) throw std::invalid_argument("numbers for a template with a string field");
  CharOutput out{start};
  // As Fill, with no value's kind to check.
  std::size_t step = 0;
  for (std::size_t v = 0; v < count; ++v) {
    if (step == 0) CopyLiteral(lead_, out.end);
    const Step& field = steps_[step];
    out.end = FillDigitSlot(field, values[v], out.end);
    CopyLiteral(field.after, out.end);
    if (++step == steps_.size()) step = 0;
  }
  return out.end;
}

char* FillDigitField(Number value, int positions, bool has_point, int decimals, bool groups,
                     char* out) {
  CharOutput output{out};
  if (auto writer = kShapeWriters[DigitShapeIndex(positions, has_point, decimals, groups)]) {
    return writer(value, out);
  }
  FillDigitFieldTo(value, positions, has_point, decimals, groups, output);
  return output.end;
}

char* FillDigitFieldGeneral(Number value, int positions, bool has_point, int decimals, bool groups,
                            char* out) {
  CharOutput output{out};
  FillDigitFieldGeneralTo(value, positions, has_point, decimals, groups, output);
  return output.end;
}

}  // namespace terravex
