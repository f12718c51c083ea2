/*
 * Converts between the bytes of a record and the values its field declarations describe, in both
 * directions. Reading picks a decoder by the field's encoding and yields a number or a text.
 * Writing builds candidate bytes in a copy of the record, reads them back through the same
 * decoder, and replaces the record's bytes only if the wanted value comes out. Each encoder
 * therefore has to mirror its decoder. EncodeNearest is the exception: it writes straight into the
 * record and accepts rounding.
 */
#include "records/field_declaration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "records/decode_context.h"
#include "records/values.h"
#include "text/code_page_437.h"
#include "text/hex_digits.h"
#include "text/number_text.h"

namespace terravex {
namespace {

// Dividing by 65535 and not 65536 makes the largest fraction word read as exactly 1, the next
// whole coordinate.
constexpr double kFractionDivisor = 65535;
constexpr float kScnOffsetDivisor = 16;
constexpr float kSc1OffsetDivisor = 256;
constexpr int kLineOffsetNegative = 128;  // whole bytes above this are negative magnitudes
// Word 49152 reads as 0 and word 65535 as 16383.
constexpr int kCoordinateWrap = 49152;    // coordinate words from here on read as 0 and up
constexpr int kCoordinateShift = 16384;   // the coordinate of word 1
// The coordinate of word 49151, the last before the wrap: 49151 - 1 + 16384 = 65534.
constexpr int kLargestCoordinate = 65534;
constexpr int kMhzBase = 100;  // a station frequency is 1HH.LL MHz
constexpr int kHundred = 100;
// Two bytes of two decimal digits each.
constexpr int kLargestBcd = 9999;

// The low byte comes first: bytes 0x34, 0x12 give 0x1234.
int UnsignedWordAt(const FieldInput& in, int k) {
  return in.byte(k) + 256 * in.byte(k + 1);
}

// Negative words are ones' complement, so 1 is added to the two's-complement reading: 0xFFFE is -2
// and becomes -1. Both 0x0000 and 0xFFFF read as 0.
float OffsetWordAt(const FieldInput& in, int k) {
  double word = HexTextValue(in.byte(k + 1), in.byte(k), HexForm::Short);
  return static_cast<float>(word < 0 ? word + 1 : word);
}

// Any kind other than Sc1 uses 16. An offset word of 32 is thus 2 in one kind and 0.125 in the
// other.
float OffsetDivisor(SceneryKind kind) {
  return kind == SceneryKind::Sc1 ? kSc1OffsetDivisor : kScnOffsetDivisor;
}

bool IsBcd(std::uint8_t byte) {
  return (byte >> 4) <= 9 && (byte & 15) <= 9;
}
// Meaningful only when IsBcd holds: 0x35 gives 35, but 0x3A would give 40, the same as 0x40.
int BcdValue(std::uint8_t byte) {
  return (byte >> 4) * 10 + (byte & 15);
}
// Expects 0 to 99: 35 becomes 3 * 16 + 5 = 0x35.
std::uint8_t BcdByte(int value) {
  return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

// Adds to what the room already holds, so callers clear it first.
void AppendHex(std::string& room, std::uint8_t byte) {
  char digits[2];
  HexByteDigits(byte, digits);
  room.append(digits, 2);
}

// The colour name without the blanks the listing pads an unknown colour with.
std::string_view TrimmedColour(std::uint8_t byte) {
  std::string_view name = ColourName(byte);
  // Requires a name with at least one character that is not blank; substr throws when the search
  // finds none.
  return name.substr(name.find_first_not_of(' '));
}

// A width of 0 means the field runs to the end of the record. Offsets count from 1, so offset 4 in
// a record of length 10 leaves 10 - 4 + 1 = 7 bytes. An offset past the end gives 0, not a
// negative width.
int WidthOf(const FieldDecl& field, int length) {
  return field.width > 0 ? field.width : std::max(0, length - field.offset + 1);
}

// The integer kinds drop the fraction toward zero: 2.75 is held as 2.
Number Held(NumberKind held, double value) {
  switch (held) {
    case NumberKind::Int16:
      return Number::int16(static_cast<std::int32_t>(value));
    case NumberKind::Whole:
      return Number::whole(static_cast<std::int64_t>(value));
    case NumberKind::Single:
      return Number::single(static_cast<float>(value));
    case NumberKind::Double:
      return Number::real(value);
  }
  return Number::real(value);
}

}  // namespace

// Gives a number for every encoding. Those that have none, such as colours and characters, give 0,
// so callers that need the text or table name use ReadField.
Number ReadNumber(const FieldDecl& field, const FieldInput& in) {
  const int k = field.offset;
  switch (field.encoding) {
    case Encoding::Byte:
      return Held(field.held, in.byte(k) * field.factor / field.divisor);
    case Encoding::Word:
      return Held(field.held, UnsignedWordAt(in, k) * field.factor / field.divisor);
    case Encoding::SignedWord:
      return Number::single(
          static_cast<float>(HexTextValue(in.byte(k + 1), in.byte(k), HexForm::Short)));
    case Encoding::Coordinate:
      return Number::whole(WordFromBytes(in.byte(k), in.byte(k + 1)));
    // Four bytes: the fraction word first, then the coordinate word. The fraction is rounded to
    // single precision before it is added, and the encoder has to reproduce that rounding to find
    // matching bytes.
    case Encoding::FineCoordinate: {
      auto fraction = static_cast<float>(UnsignedWordAt(in, k) / kFractionDivisor);
      return Number::real(WordFromBytes(in.byte(k + 2), in.byte(k + 3)) +
                          static_cast<double>(fraction));
    }
    case Encoding::LineOffset:
      return Number::single(FixedPointValue(in.byte(k + 1), in.byte(k)));
    case Encoding::OffsetWord:
      return Number::single(OffsetWordAt(in, k));
    case Encoding::ScaledOffset:
      return Number::single(OffsetWordAt(in, k) / OffsetDivisor(in.kind));
    // Adds up whole hundredths and divides once, so the result is the double nearest the decimal
    // figure and compares equal to a typed one: bytes 0x50, 0x13 give (10000 + 1300 + 50) / 100 =
    // 113.5. Digits that are not decimal are not caught here; ReadField checks them first.
    case Encoding::FrequencyMhz:
      return Number::real(
          (kMhzBase * kHundred + BcdValue(in.byte(k + 1)) * kHundred + BcdValue(in.byte(k))) /
          static_cast<double>(kHundred));
    case Encoding::FrequencyKhz:
      return Number::whole(BcdValue(in.byte(k + 1)) * kHundred + BcdValue(in.byte(k)));
    case Encoding::Table:
      return Number::whole(in.byte(k));
    // A derived value may be a text, which counts as 0 here.
    case Encoding::Derived: {
      TemplateValue value = field.derive(in);
      return value.is_text() ? Number::whole(0) : value.number();
    }
    case Encoding::Colour:
    case Encoding::Characters:
    case Encoding::Bytes:
    case Encoding::DerivedName:
      break;
  }
  return Number::whole(0);
}

// The returned text may be a view into the room, into the record's bytes or into the field's
// table, so it is valid only while these stay alive and unchanged. Passing the same room to
// another read can overwrite an earlier result.
TemplateValue ReadField(const FieldDecl& field, const FieldInput& in, std::string& room) {
  const int k = field.offset;
  switch (field.encoding) {
    case Encoding::FrequencyMhz:
    case Encoding::FrequencyKhz:
      if (IsBcd(in.byte(k)) && IsBcd(in.byte(k + 1))) return ReadNumber(field, in);
      // Digits that are not decimal stay the listing's digits, as a text.
      room.clear();
      // Bytes 0x50, 0x3A give "013A.50", the seven-character form PutText takes back.
      if (field.encoding == Encoding::FrequencyMhz) room = "01";
      AppendHex(room, in.byte(k + 1));
      if (field.encoding == Encoding::FrequencyMhz) room += '.';
      AppendHex(room, in.byte(k));
      return std::string_view(room);
    case Encoding::Colour:
      return TrimmedColour(in.byte(k));
    case Encoding::Table:
      for (const TableEntry& entry : field.table) {
        if (entry.byte == in.byte(k)) return entry.name;
      }
      // A byte with no name in the table stays visible as its number, and PutNumber accepts that
      // number when it is written back.
      return Number::whole(in.byte(k));
    case Encoding::Characters:
      // A view of the record itself: nothing is copied, and padding blanks are included.
      return std::string_view(reinterpret_cast<const char*>(in.bytes + k),
                              static_cast<std::size_t>(WidthOf(field, in.length)));
    case Encoding::Bytes: {
      room.clear();
      int width = WidthOf(field, in.length);
      for (int i = 0; i < width; ++i) AppendHex(room, in.byte(k + i));
      return std::string_view(room);
    }
    case Encoding::Derived:
    case Encoding::DerivedName:
      return field.derive(in);
    default:
      return ReadNumber(field, in);
  }
}

// Answers from the declaration alone. A particular record may differ: a frequency with digits that
// are not decimal reads as a text, and a table byte without a name reads as a number.
ValueKind KindOfValue(const FieldDecl& field) {
  switch (field.encoding) {
    case Encoding::Colour:
    case Encoding::Characters:
    case Encoding::Bytes:
      return ValueKind::Text;
    case Encoding::Table:
      return ValueKind::Name;
    case Encoding::FrequencyMhz:
      return ValueKind::Real;
    case Encoding::DerivedName:
      return ValueKind::Name;
    default:
      return field.held == NumberKind::Whole || field.held == NumberKind::Int16 ? ValueKind::Integer
                                                                                : ValueKind::Real;
  }
}

std::string_view EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Byte:
      return "byte";
    case Encoding::Word:
      return "unsigned word";
    case Encoding::SignedWord:
      return "signed word";
    case Encoding::Coordinate:
      return "coordinate word";
    case Encoding::FineCoordinate:
      return "fraction word / 65535, coordinate word";
    case Encoding::LineOffset:
      return "sixteenths, sign and magnitude";
    case Encoding::OffsetWord:
      return "ones'-complement word";
    case Encoding::ScaledOffset:
      return "offset word / 16 (SCN), / 256 (SC1)";
    case Encoding::FrequencyMhz:
      return "BCD, 1HH.LL";
    case Encoding::FrequencyKhz:
      return "BCD, HHLL";
    case Encoding::Colour:
      return "colour index";
    case Encoding::Table:
      return "table";
    case Encoding::Characters:
      return "characters";
    case Encoding::Bytes:
      return "bytes";
    case Encoding::Derived:
    case Encoding::DerivedName:
      return "derived";
  }
  return "";
}

// A text and a number are never the same, even when they look alike: "5" does not match 5.
bool SameValue(const TemplateValue& read, const FieldEdit& value) {
  if (read.is_text() != value.is_text) return false;
  if (read.is_text()) return read.text() == value.text;
  Number n = read.number();
  // A single-precision value is the same when the given number rounds to it.
  if (n.kind == NumberKind::Single) return static_cast<float>(value.number) == n.value;
  return n.value == value.number;
}

namespace {

using Fault = std::optional<std::string>;

// A number as a message shows it, in the shortest form that reads back to it.
std::string NumberLiteral(double v) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
  // conversion's error code is not examined.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

Fault OutOfRange(const FieldEdit& value) {
  return "the value " + (value.is_text ? "\"" + value.text + "\"" : NumberLiteral(value.number)) +
         " is beyond what the field's bytes can hold";
}

// Stores the low byte first, as UnsignedWordAt reads it. The masks also give a negative word its
// two's-complement bytes.
void PutWord(std::uint8_t* bytes, int k, int word) {
  bytes[k] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[k + 1] = static_cast<std::uint8_t>((word >> 8) & 0xFF);
}

// The candidate bytes of a numeric value; the caller checks that they read as the value.
Fault PutNumber(const FieldDecl& field, double v, std::uint8_t* bytes, SceneryKind kind) {
  // The exact text "out of range" serves as a signal: EncodeStored and EncodeNearest compare
  // against it and replace it with a message that names the value. Changing the wording in one
  // place would let the bare text through.
  const int k = field.offset;
  // Has to come first: a NaN passes every range comparison below, and converting it to an integer
  // is undefined.
  if (!std::isfinite(v)) return std::string("the value is not a finite number");
  switch (field.encoding) {
    case Encoding::Byte:
    case Encoding::Table:
    case Encoding::Colour: {
      // Undoes the factor and divisor of ReadNumber. A value between two steps is rounded here;
      // EncodeStored notices when it reads back differently.
      double raw = std::round(v * field.divisor / field.factor);
      if (raw < 0 || raw > 255) return std::string("out of range");
      bytes[k] = static_cast<std::uint8_t>(raw);
      return std::nullopt;
    }
    case Encoding::Word: {
      double raw = std::round(v * field.divisor / field.factor);
      if (raw < 0 || raw > 65535) return std::string("out of range");
      PutWord(bytes, k, static_cast<int>(raw));
      return std::nullopt;
    }
    case Encoding::SignedWord:
      if (v < -32768 || v > 32767) return std::string("out of range");
      PutWord(bytes, k, static_cast<int>(std::round(v)) & 0xFFFF);
      return std::nullopt;
    case Encoding::Coordinate: {
      if (v < 0 || v > kLargestCoordinate) return std::string("out of range");
      int c = static_cast<int>(std::round(v));
      // The inverse of the coordinate reading, in three ranges: 0 is stored as 0, 20000 as 20000 -
      // 16384 + 1 = 3617, and 5 as 5 + 49152 = 49157. Word 49152 would also read as 0 but is not
      // produced.
      PutWord(bytes, k,
              c == 0                  ? 0
              : c >= kCoordinateShift ? c - kCoordinateShift + 1
                                      : c + kCoordinateWrap);
      return std::nullopt;
    }
    case Encoding::FineCoordinate: {
      double whole = std::floor(v);
      if (whole < 0 || whole > kLargestCoordinate) return std::string("out of range");
      // Reuses the coordinate case for the second word. Its result can be ignored because the
      // whole part has already passed the same range check.
      FieldDecl coordinate = field;
      coordinate.offset = k + 2;
      coordinate.encoding = Encoding::Coordinate;
      PutNumber(coordinate, whole, bytes, kind);
      // The fraction word nearest the value, then its neighbours, whichever reads back to it.
      double nearest = std::round((v - whole) * kFractionDivisor);
      for (double fraction : {nearest, nearest - 1, nearest + 1}) {
        // A neighbour of 0 or 65535 can fall outside the word and is skipped.
        if (fraction < 0 || fraction > 65535) continue;
        PutWord(bytes, k, static_cast<int>(fraction));
        FieldInput in{bytes, 0, kind, 0, 0};
        if (ReadNumber(field, in).value == v) break;
      }
      return std::nullopt;
    }
    case Encoding::LineOffset: {
      // The high byte counts steps of 16 and the low byte sixteenths: 20.5 is 328 sixteenths,
      // stored as 1 and 72, since 16 + 72 / 16 = 20.5. The largest magnitude is 33023 sixteenths,
      // or 2063.9375.
      double sixteenths = std::round(std::fabs(v) * 16);
      if (sixteenths > 128 * 256 + 255) return std::string("out of range");
      int whole = static_cast<int>(sixteenths) >> 8;
      int fraction = static_cast<int>(sixteenths) & 0xFF;
      if (v < 0) {
        // A negative magnitude is 256 less its whole byte: 1 to 127, so not below 16.
        if (whole < 1 || whole >= kLineOffsetNegative) return std::string("out of range");
        // For -20.5 the whole byte 1 becomes 255 and the fraction byte stays 72.
        whole = 256 - whole;
      } else if (whole > kLineOffsetNegative) {
        return std::string("out of range");
      }
      bytes[k] = static_cast<std::uint8_t>(fraction);
      bytes[k + 1] = static_cast<std::uint8_t>(whole);
      return std::nullopt;
    }
    case Encoding::OffsetWord:
    case Encoding::ScaledOffset: {
      // 2.5 becomes the word 40 with divisor 16 and 640 with divisor 256.
      double word = field.encoding == Encoding::ScaledOffset ? v * OffsetDivisor(kind) : v;
      word = std::round(word);
      // Both limits are 32767 because a negative word is stored one lower: -32767 becomes 0x8000,
      // and -32768 would no longer fit.
      if (word < -32767 || word > 32767) return std::string("out of range");
      int w = static_cast<int>(word);
      // Reverses OffsetWordAt: -1 is stored as 0xFFFE. Zero is written as 0x0000, not as 0xFFFF.
      PutWord(bytes, k, w >= 0 ? w : (w - 1) & 0xFFFF);
      return std::nullopt;
    }
    case Encoding::FrequencyMhz:
    case Encoding::FrequencyKhz: {
      // The leading 1 of a station frequency is implied, so 100 is taken off: 113.5 gives 11350 -
      // 10000 = 1350, stored as 0x13 and 0x50. Values below 100 turn negative and are refused, and
      // 199.99 is the highest.
      double digits = field.encoding == Encoding::FrequencyMhz
                          ? std::round(v * kHundred) - kMhzBase * kHundred
                          : std::round(v);
      if (digits < 0 || digits > kLargestBcd) return std::string("out of range");
      int n = static_cast<int>(digits);
      bytes[k + 1] = BcdByte(n / kHundred);
      bytes[k] = BcdByte(n % kHundred);
      return std::nullopt;
    }
    case Encoding::Characters:
    case Encoding::Bytes:
    case Encoding::Derived:
    case Encoding::DerivedName:
      break;
  }
  return std::string("a number is no value of this field");
}

// The candidate bytes of a text value.
Fault PutText(const FieldDecl& field, const std::string& text, std::uint8_t* bytes, int length) {
  const int k = field.offset;
  switch (field.encoding) {
    case Encoding::Colour:
      // Takes the lowest byte whose name matches, so where several bytes share a name the others
      // are not chosen.
      for (int byte = 0; byte < 256; ++byte) {
        if (TrimmedColour(static_cast<std::uint8_t>(byte)) == text) {
          bytes[k] = static_cast<std::uint8_t>(byte);
          return std::nullopt;
        }
      }
      return "\"" + text + "\" is no colour's name";
    case Encoding::Table:
      for (const TableEntry& entry : field.table) {
        if (entry.name == text) {
          bytes[k] = entry.byte;
          return std::nullopt;
        }
      }
      return "\"" + text + "\" is no name of the field's table";
    case Encoding::FrequencyMhz:
    case Encoding::FrequencyKhz: {
      // The listing's digits of a frequency whose digits are not all decimal.
      bool mhz = field.encoding == Encoding::FrequencyMhz;
      std::size_t expected = mhz ? 7 : 4;
      // The length is tested first, which keeps the later character positions within the text.
      if (text.size() != expected || (mhz && (text.compare(0, 2, "01") != 0 || text[4] != '.'))) {
        return "\"" + text + "\" is not the frequency's digits";
      }
      // "013A.50" becomes "3A50": 0x3A goes to the second byte and 0x50 to the first.
      std::string digits = mhz ? text.substr(2, 2) + text.substr(5, 2) : text;
      std::optional<char> high = HexByteValue(digits[0], digits[1]);
      std::optional<char> low = HexByteValue(digits[2], digits[3]);
      if (!high || !low) return "\"" + text + "\" is not the frequency's digits";
      bytes[k + 1] = static_cast<std::uint8_t>(*high);
      bytes[k] = static_cast<std::uint8_t>(*low);
      return std::nullopt;
    }
    case Encoding::Bytes: {
      int width = WidthOf(field, length);
      // Two digits per byte are required exactly, which also keeps the loop below inside the text.
      if (text.size() != static_cast<std::size_t>(2 * width)) {
        return "\"" + text + "\" is not " + std::to_string(width) + " bytes in hexadecimal";
      }
      for (int i = 0; i < width; ++i) {
        std::optional<char> byte = HexByteValue(text[2 * i], text[2 * i + 1]);
        if (!byte) return "\"" + text + "\" is not bytes in hexadecimal";
        bytes[k + i] = static_cast<std::uint8_t>(*byte);
      }
      return std::nullopt;
    }
    case Encoding::Characters: {
      int width = WidthOf(field, length);
      // Refuses a longer text instead of cutting it.
      if (text.size() > static_cast<std::size_t>(width)) {
        return "the text is " + std::to_string(text.size()) + " characters, longer than its " +
               std::to_string(width);
      }
      // A shorter text is padded with blanks, as the files pad theirs.
      for (int i = 0; i < width; ++i) {
        bytes[k + i] = static_cast<std::uint8_t>(i < static_cast<int>(text.size()) ? text[i] : ' ');
      }
      return std::nullopt;
    }
    default:
      return "\"" + text + "\" is not a number";
  }
}

// EncodeField for a value in the field's own terms (a text of characters as its bytes).
std::optional<std::string> EncodeStored(const FieldDecl& field, const FieldEdit& value,
                                        std::uint8_t* bytes, int length, SceneryKind kind) {
  // Shared by both reads below; the first result is no longer needed when the second overwrites
  // it.
  std::string room;
  FieldInput in{bytes, length, kind, 0, 0};
  // Bytes that already read as the value are kept as they are.
  if (SameValue(ReadField(field, in, room), value)) return std::nullopt;
  // One entry more than a record's bytes because offsets count from 1. Working on this copy leaves
  // the record untouched whenever the value is refused.
  std::uint8_t candidate[DecodeContext::kRecordBytes + 1];
  std::copy(bytes, bytes + std::min(length, DecodeContext::kRecordBytes) + 1, candidate);
  Fault fault = value.is_text ? PutText(field, value.text, candidate, length)
                              : PutNumber(field, value.number, candidate, kind);
  if (fault) return *fault == "out of range" ? OutOfRange(value) : fault;
  FieldInput written{candidate, length, kind, 0, 0};
  TemplateValue read = ReadField(field, written, room);
  // Catches what the encoders let through. The text "0113.50" can be turned into bytes, but these
  // read as the number 113.5, so the message asks for that form.
  if (!SameValue(read, value)) {
    if (value.is_text) {
      return "\"" + value.text + "\" reads back as " +
             (read.is_text() ? "\"" + std::string(read.text()) + "\""
                             : NumberLiteral(read.number().value)) +
             ": give it so";
    }
    return "the value " + NumberLiteral(value.number) +
           " falls between the steps of the field's encoding";
  }
  std::copy(candidate, candidate + std::min(length, DecodeContext::kRecordBytes) + 1, bytes);
  return std::nullopt;
}

}  // namespace

// Returns nothing on success and otherwise a message for the user, in which case the record's
// bytes are unchanged.
std::optional<std::string> EncodeField(const FieldDecl& field, const FieldEdit& value,
                                       std::uint8_t* bytes, int length, SceneryKind kind) {
  if (!field.stored()) {
    return "it is derived from " + std::string(field.derived_from) + ": change those instead";
  }
  // A text for a field of characters comes as UTF-8 and is stored as the code page 437 bytes
  // its characters are shown for; a shorter one stands for itself padded with blanks.
  if (field.encoding == Encoding::Characters && value.is_text) {
    FieldEdit stored{true, 0, ""};
    if (std::optional<std::string> refused = Cp437FromUtf8(value.text, stored.text)) {
      return refused;
    }
    // Reading returns the field's full width, so "ABC" in a field of five must become "ABC  " to
    // compare equal. The maximum keeps an overlong text at its own length, so that PutText refuses
    // it and nothing is silently cut off.
    stored.text.resize(
        std::max(stored.text.size(), static_cast<std::size_t>(WidthOf(field, length))), ' ');
    return EncodeStored(field, stored, bytes, length, kind);
  }
  return EncodeStored(field, value, bytes, length, kind);
}

// Like EncodeField for numbers, but without reading back: a value between two steps takes a near
// one. For a scaled offset with divisor 16, 2.1 becomes 33.6, is rounded to 34 and reads as 2.125.
// A value beyond the range is refused before any byte is written.
std::optional<std::string> EncodeNearest(const FieldDecl& field, double v, std::uint8_t* bytes,
                                         SceneryKind kind) {
  Fault fault = PutNumber(field, v, bytes, kind);
  if (fault && *fault == "out of range") return OutOfRange({false, v, ""});
  return fault;
}

}  // namespace terravex
