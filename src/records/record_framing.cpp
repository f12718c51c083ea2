#include "records/record_framing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/run_failure.h"

namespace terravex {
namespace {

// The number part of the line-opening prefix "###,### \      \ | ".
const PrintTemplate& PrefixNumberTemplate() {
  static const PrintTemplate tpl("###,### ");
  return tpl;
}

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

void ReadRecordByte(DecodeContext& ctx, double position, int k) {
  std::int64_t whole = WholePosition(position);
  if (whole < 1) throw RunFailure("Bad record number");
  ctx.record_bytes[static_cast<std::size_t>(k)] = ctx.scenery.ReadByte(whole);
}

void ReadRecordTail(DecodeContext& ctx, int n) {
  // From a whole position the bytes lie at consecutive whole positions.
  std::int64_t first = RoundHalfEven(ctx.position);
  if (static_cast<double>(first) == ctx.position && first >= 1 &&
      first + n - 1 <= kLastWholePosition) {
    if (n > 0 && ctx.scenery.ReadRun(first, n, &ctx.record_bytes[1])) return;
    for (int k = 0; k < n; ++k) {
      ctx.record_bytes[static_cast<std::size_t>(k + 1)] = ctx.scenery.ReadByte(first + k);
    }
  } else {
    for (int k = 0; k < n; ++k) ReadRecordByte(ctx, ctx.position + k, k + 1);
  }
}

namespace {

// A whole position below a billion has at most nine digits and two commas, so it fits the
// prefix's digit field of 7 or overflows it by at most 4, which the field shows whole after a
// "%" mark.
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

void WriteWholePrefix(TextChannel& channel, std::int64_t position) {
  constexpr std::size_t kRoom = 32;
  auto value = static_cast<std::uint32_t>(position);
  int digits = 1;
  for (std::uint32_t rest = value / 10; rest != 0; rest /= 10) ++digits;
  const int length = digits + (digits - 1) / 3;  // with a comma between groups of three

  char* const start = channel.BeginComposed(kRoom);
  char* p = start;
  if (length <= kPrefixDigitsWidth) {
    std::memset(p, ' ', static_cast<std::size_t>(kPrefixDigitsWidth - length));
    p += kPrefixDigitsWidth - length;
  } else {
    *p++ = '%';
  }
  p += length;
  char* q = p;
  for (int i = 0; i < digits; ++i) {
    if (i > 0 && i % 3 == 0) *--q = ',';
    *--q = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  *p++ = ' ';
  p += ComposePrefixTail(static_cast<std::int32_t>(position), p);
  channel.EndComposed(static_cast<std::size_t>(p - start));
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
  channel.WriteTemplate(PrefixNumberTemplate(), {Number::real(position)});
  channel.WriteUnbroken(std::string_view(tail, length));
}

}  // namespace terravex
