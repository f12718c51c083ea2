#include "run/record_framing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "decoders/families.h"
#include "run/number_text.h"
#include "run/run_failure.h"

namespace terravex {
namespace {

constexpr std::uint8_t kEndOfData = 0xFF;
constexpr std::string_view kEndOfDataLabel = " ?FF?  ************ End of Data ***********";

// Length of the line-opening prefix "###,### \      \ | " below 1,000,000 positions.
const PrintTemplate& PrefixTemplate() {
  static const PrintTemplate tpl("###,### \\      \\ | ");
  return tpl;
}

void DecodeEndOfData(DecodeContext& ctx) {
  ReadRecordTail(ctx, 1);
  LineStart(ctx);
  WriteRecordBytes(ctx, 1, 1);
  ctx.listing.TabTo(ctx.description_column);
  ctx.listing.WriteText(kEndOfDataLabel);
}

constexpr DecoderEntry kEndOfDataEntries[] = {{kEndOfData, DecodeEndOfData}};

}  // namespace

std::span<const DecoderEntry> EndOfDataDecoders() {
  return kEndOfDataEntries;
}

DispatchTable BuildDispatchTable(std::span<const std::span<const DecoderEntry>> families,
                                 std::vector<std::uint8_t>* duplicates) {
  DispatchTable table{};
  for (std::span<const DecoderEntry> family : families) {
    for (const DecoderEntry& entry : family) {
      if (table[entry.code] != nullptr) {
        if (duplicates) duplicates->push_back(entry.code);
        continue;
      }
      table[entry.code] = entry.decode;
    }
  }
  return table;
}

std::vector<std::span<const DecoderEntry>> AllRecordFamilies() {
  return {PlainTaggedDecoders(),   CountedDecoders(),  RangeAreaDecoders(), NavigationAidDecoders(),
          RunwaySectionDecoders(), GeometryDecoders(), EndOfDataDecoders()};
}

const DispatchTable& RecordDispatchTable() {
  static const DispatchTable table = [] {
    std::vector<std::span<const DecoderEntry>> families = AllRecordFamilies();
    return BuildDispatchTable(families);
  }();
  return table;
}

namespace {

// The last position a 32-bit whole number can address.
constexpr std::int64_t kLastWholePosition = 2147483647;

}  // namespace

std::int64_t WholePosition(double position) {
  // 2^31 and beyond cannot be a 32-bit whole number.
  if (!(std::fabs(position) < 2147483647.5)) throw RunFailure("Overflow");
  return RoundHalfEven(position);
}

namespace {

// Reads the byte that the position addresses into record byte k.
inline void ReadRecordByte(DecodeContext& ctx, double position, int k) {
  std::int64_t whole = WholePosition(position);
  if (whole < 1) throw RunFailure("Bad record number");
  ctx.scenery.ReadByte(whole, ctx.record_bytes[static_cast<std::size_t>(k)]);
}

}  // namespace

void ReadRecordTail(DecodeContext& ctx, int n) {
  // From a whole position the bytes lie at consecutive whole positions.
  std::int64_t first = RoundHalfEven(ctx.position);
  if (static_cast<double>(first) == ctx.position && first >= 1 &&
      first + n - 1 <= kLastWholePosition) {
    for (int k = 0; k < n; ++k) {
      ctx.scenery.ReadByte(first + k, ctx.record_bytes[static_cast<std::size_t>(k + 1)]);
    }
  } else {
    for (int k = 0; k < n; ++k) ReadRecordByte(ctx, ctx.position + k, k + 1);
  }
  ctx.record_length = n < 0 ? 0 : n;
}

void LineStart(DecodeContext& ctx) {
  if (!ctx.previous_record_recognised) ctx.listing.EndLine();
}

void WriteRecordBytes(DecodeContext& ctx, int first, int last) {
  if (last < first) return;
  ctx.listing.WriteByteItems(&ctx.record_bytes[static_cast<std::size_t>(first)],
                             static_cast<std::size_t>(last - first + 1));
}

void PrintRecordBytes(DecodeContext& ctx) {
  WriteRecordBytes(ctx, 1, ctx.record_length);
  ctx.listing.TabTo(ctx.description_column);
  ctx.listing.WriteText("| ");
}

namespace {

// A whole position below a billion has at most nine digits and two commas, so it fits the
// prefix's digit field of 7 or overflows it by at most 4, which the field shows whole after a
// "%" mark. The text field holds " $" and the hexadecimal digits, cut or padded to 8.
constexpr std::int64_t kFastPrefixLimit = 1000000000;
constexpr int kPrefixDigitsWidth = 7;
constexpr std::size_t kPrefixTextWidth = 8;
constexpr std::string_view kPrefixEnd = " | ";

void WriteWholePrefix(TextChannel& channel, std::int64_t position) {
  char grouped[12];  // right-aligned: digits with a comma between groups of three
  char* first = grouped + sizeof grouped;
  auto rest = static_cast<std::uint32_t>(position);
  for (int group = 0;; ++group) {
    if (group > 0) *--first = ',';
    std::uint32_t three = rest % 1000;
    rest /= 1000;
    *--first = static_cast<char>('0' + three % 10);
    if (rest == 0 && three < 10) break;
    *--first = static_cast<char>('0' + three / 10 % 10);
    if (rest == 0 && three < 100) break;
    *--first = static_cast<char>('0' + three / 100);
    if (rest == 0) break;
  }
  const int length = static_cast<int>(grouped + sizeof grouped - first);

  char text[32];
  char* p = text;
  if (length <= kPrefixDigitsWidth) {
    std::memset(p, ' ', static_cast<std::size_t>(kPrefixDigitsWidth - length));
    p += kPrefixDigitsWidth - length;
  } else {
    *p++ = '%';
  }
  std::memcpy(p, first, static_cast<std::size_t>(length));
  p += length;
  *p++ = ' ';
  char field[2 + 8] = {' ', '$'};
  std::size_t field_length = 2 + HexText(static_cast<std::int32_t>(position), field + 2);
  std::size_t shown = std::min(field_length, kPrefixTextWidth);
  std::memcpy(p, field, shown);
  std::memset(p + shown, ' ', kPrefixTextWidth - shown);
  p += kPrefixTextWidth;
  std::memcpy(p, kPrefixEnd.data(), kPrefixEnd.size());
  p += kPrefixEnd.size();
  channel.WriteComposed(std::string_view(text, static_cast<std::size_t>(p - text)));
}

}  // namespace

void WritePositionPrefix(TextChannel& channel, double position) {
  std::int64_t whole = RoundHalfEven(position);
  if (static_cast<double>(whole) == position && whole >= 1 && whole < kFastPrefixLimit) {
    WriteWholePrefix(channel, whole);
    return;
  }
  char hex[10] = {' ', '$'};
  std::size_t length = 2 + HexText(static_cast<std::int32_t>(WholePosition(position)), hex + 2);
  channel.WriteTemplate(PrefixTemplate(), {Number::real(position), std::string_view(hex, length)});
}

void DispatchRecord(DecodeContext& ctx) {
  ReadRecordByte(ctx, ctx.position, 1);
  ctx.record_recognised = true;
  RecordDecoder decode = RecordDispatchTable()[ctx.byte(1)];
  if (decode != nullptr) {
    decode(ctx);
  } else {
    // A byte of an unknown type is a record of its own: byte 1, already read, and no more.
    ctx.record_recognised = false;
    ctx.record_length = 1;
    WriteRecordBytes(ctx, 1, 1);
  }
  // A record of length 0 (an empty count or a missing terminator) still moves on by one byte,
  // or the run would never end.
  ctx.position += ctx.record_length > 0 ? ctx.record_length : 1;
  if (ctx.record_recognised) {
    ctx.listing.EndLine();
    WritePositionPrefix(ctx.listing, ctx.position);
  }
  ctx.previous_record_recognised = ctx.record_recognised;
}

}  // namespace terravex
