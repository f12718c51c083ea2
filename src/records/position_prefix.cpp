#include "records/position_prefix.h"

#include <array>
#include <cmath>
#include <cstring>

#include "platform/run_failure.h"
#include "text/fast_path_check.h"
#include "text/print_template.h"

namespace terravex {
namespace {

// The number part of the line-opening prefix "###,### \      \ | ".
const PrintTemplate kPrefixNumber("###,### ");

}  // namespace

std::int64_t WholePosition(double position) {
  // 2^31 and beyond cannot be a 32-bit whole number.
  if (!(std::fabs(position) < static_cast<double>(kLastWholePosition) + 0.5)) {
    throw RunFailure("Overflow");
  }
  return RoundHalfEven(position);
}

PositionHex::PositionHex(double position, int min_digits) {
  auto whole = static_cast<std::int32_t>(WholePosition(position));
  // A whole number needs no rounding: RoundedHexText gives its digits, two at least.
  size_ = min_digits > 1 ? RoundedHexText(whole, digits_) : HexText(whole, digits_);
}

namespace {

// Below a billion a whole position has at most nine digits and two commas: it fits the digit
// field of 7 or overflows it by at most 4, which the field shows whole after a "%" mark.
constexpr std::int64_t kFastPrefixLimit = 1000000000;
constexpr int kPrefixDigitsWidth = 7;
// The text field holds " $" and the hexadecimal digits, padded to 8. From 16,777,216 on the
// digits need more room: the field grows to hold them all and the rest of the line moves right.
constexpr std::size_t kPrefixTextWidth = 8;
constexpr std::string_view kPrefixEnd = " | ";
constexpr std::size_t kPrefixTailRoom = 2 + 8 + kPrefixEnd.size();  // up to 8 digits

// Writes the prefix's text field and its closing " | " for a whole position; returns the length.
std::size_t ComposePrefixTail(std::int32_t whole, char* out) {
  out[0] = ' ';
  out[1] = '$';
  std::size_t length = 2 + HexText(whole, out + 2);
  if (length < kPrefixTextWidth) {
    std::memset(out + length, ' ', kPrefixTextWidth - length);
    length = kPrefixTextWidth;
  }
  std::memcpy(out + length, kPrefixEnd.data(), kPrefixEnd.size());
  return length + kPrefixEnd.size();
}

// The three digits of every number below 1000, so that a group of the position goes out at once.
constexpr std::array<char, 3000> kDigitGroups = [] {
  std::array<char, 3000> groups{};
  for (std::size_t n = 0; n < 1000; ++n) {
    groups[3 * n] = static_cast<char>('0' + n / 100);
    groups[3 * n + 1] = static_cast<char>('0' + n / 10 % 10);
    groups[3 * n + 2] = static_cast<char>('0' + n % 10);
  }
  return groups;
}();

// Writes v with a comma between groups of three so that the text ends at end.
void WriteGroupedDigits(std::uint32_t v, char* end) {
  while (v >= 1000) {
    end -= 3;
    std::memcpy(end, &kDigitGroups[3 * (v % 1000)], 3);
    *--end = ',';
    v /= 1000;
  }
  const std::size_t digits = v >= 100 ? 3 : v >= 10 ? 2 : 1;
  std::memcpy(end - digits, &kDigitGroups[3 * v + 3 - digits], digits);
}

// The base of a group of decimal digits, and the lowest byte, that a step may change alone.
constexpr std::uint32_t kGroupBase = 1000;
constexpr std::uint32_t kLowByte = 0xFF;

// Positions below a million have at most six digits and a comma: they fit the digit field.
constexpr std::uint32_t kFittingPrefixLimit = 1000000;
// The text field with " $" and room for six digits, and the closing " | ", laid down at once.
constexpr std::string_view kBlankPrefixTail = " $       | ";
constexpr std::size_t kPaddedHexDigits = kPrefixTextWidth - 2;

// The prefix of a whole position below a billion, composed at start; returns its length and
// where its decimal and hexadecimal digits end.
struct ComposedPrefix {
  std::size_t length;
  std::size_t group_end;
  std::size_t hex_end;
};
ComposedPrefix ComposeWholePrefix(std::uint32_t value, char* const start) {
  char* p = start;
  if (value < kFittingPrefixLimit) {
    std::memset(p, ' ', kPrefixDigitsWidth);
    p += kPrefixDigitsWidth;
  } else {
    // Seven to nine digits and two commas: the field's width overflows, after a "%" mark.
    const int digits = value < 10000000 ? 7 : value < 100000000 ? 8 : 9;
    *p++ = '%';
    p += digits + 2;
  }
  WriteGroupedDigits(value, p);
  const auto group_end = static_cast<std::size_t>(p - start);
  *p++ = ' ';
  std::memcpy(p, kBlankPrefixTail.data(), kBlankPrefixTail.size());
  const std::size_t hex = HexText(static_cast<std::int32_t>(value), p + 2);
  const std::size_t hex_end = group_end + 1 + 2 + hex;
  if (hex <= kPaddedHexDigits) {
    p += kBlankPrefixTail.size();
  } else {
    p += 2 + hex;
    std::memcpy(p, kPrefixEnd.data(), kPrefixEnd.size());
    p += kPrefixEnd.size();
  }
  return {static_cast<std::size_t>(p - start), group_end, hex_end};
}

constexpr std::size_t kComposedRoom = PositionPrefix::kTextRoom;

void WriteWholePrefix(TextChannel& channel, std::int64_t position) {
  char* const start = channel.BeginComposed(kComposedRoom);
  channel.EndComposed(ComposeWholePrefix(static_cast<std::uint32_t>(position), start).length);
}

}  // namespace

void WritePositionPrefix(TextChannel& channel, double position) {
  std::int64_t whole = RoundHalfEven(position);
  if (static_cast<double>(whole) == position && whole >= 1 && whole < kFastPrefixLimit) {
    WriteWholePrefix(channel, whole);
    return;
  }
  char tail[kPrefixTailRoom];
  std::size_t length = ComposePrefixTail(static_cast<std::int32_t>(WholePosition(position)), tail);
  channel.WriteTemplate(kPrefixNumber, {Number::real(position)});
  channel.WriteUnbroken(std::string_view(tail, length));
}

void PositionPrefix::Compose(std::uint32_t position) {
  const ComposedPrefix composed = ComposeWholePrefix(position, text_);
  length_ = composed.length;
  group_end_ = composed.group_end;
  hex_end_ = composed.hex_end;
  group_ = position % kGroupBase;
  low_byte_ = position & kLowByte;
  // Below 1,000 the last group is not three digits wide, and the next step may widen it.
  last_ = position >= kGroupBase ? static_cast<double>(position)
                                 : std::numeric_limits<double>::infinity();
}

void PositionPrefix::CheckKeptText(std::uint32_t position) const {
  char fresh[kTextRoom];
  const std::size_t length = ComposeWholePrefix(position, fresh).length;
  FastPathCheck::Compare("a position prefix", std::string_view(text_, length_),
                         std::string_view(fresh, length));
}

void PositionPrefix::Write(TextChannel& channel, double position) {
  // The usual step, a record's length on from the last prefix: only the last decimal group and
  // the last hexadecimal byte change, when neither carries.
  const double step = position - last_;
  if (step > 0 && step < kGroupBase) {
    const auto whole_step = static_cast<std::uint32_t>(step);
    if (static_cast<double>(whole_step) == step && group_ + whole_step < kGroupBase &&
        low_byte_ + whole_step <= kLowByte) {
      group_ += whole_step;
      low_byte_ += whole_step;
      last_ = position;
      std::memcpy(text_ + group_end_ - 3, &kDigitGroups[3 * group_], 3);
      std::memcpy(text_ + hex_end_ - 2, &kHexBytePairs[2 * low_byte_], 2);
      if (FastPathCheck::on()) CheckKeptText(static_cast<std::uint32_t>(position));
      std::memcpy(channel.BeginComposed(kTextRoom), text_, kTextRoom);
      channel.EndComposed(length_);
      return;
    }
  }
  const std::int64_t whole = RoundHalfEven(position);
  if (static_cast<double>(whole) == position && whole >= 1 && whole < kFastPrefixLimit) {
    Compose(static_cast<std::uint32_t>(whole));
    std::memcpy(channel.BeginComposed(kTextRoom), text_, kTextRoom);
    channel.EndComposed(length_);
    return;
  }
  last_ = std::numeric_limits<double>::infinity();
  WritePositionPrefix(channel, position);
}

}  // namespace terravex
