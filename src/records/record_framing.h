// Record framing: one record per call of DispatchRecord, the reading of a record's bytes, and
// the shape every listing line shares (position prefix, hexadecimal bytes, "| " separator).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records/decode_context.h"
#include "text/number.h"

namespace terravex {

using RecordDecoder = void (*)(DecodeContext&);

// One row of a family's table: the type byte and the decoder for it.
struct DecoderEntry {
  std::uint8_t code;
  RecordDecoder decode;
};

using DispatchTable = std::array<RecordDecoder, 256>;

// Merges family tables into one table indexed by type byte. Codes that appear more than once are
// reported in duplicates (when given); the first entry wins.
DispatchTable BuildDispatchTable(std::span<const std::span<const DecoderEntry>> families,
                                 std::vector<std::uint8_t>* duplicates = nullptr);

// The tables of every record family and the end-of-data record, in one list.
std::vector<std::span<const DecoderEntry>> AllRecordFamilies();
// The table built from all families, built once.
const DispatchTable& RecordDispatchTable();

// The last position a 32-bit whole number can address.
constexpr std::int64_t kLastWholePosition = 2147483647;

// A position written as a plain number: the listing shows it in single precision, so it is
// rounded to a float (positions are held exactly, beyond the float's whole numbers too).
inline Number PositionNumber(double position) {
  return Number::single(static_cast<float>(position));
}

// Converts a position to the whole 1-based file position it addresses (nearest, ties to even).
// Throws RunFailure "Overflow" when it cannot be a 32-bit whole number.
std::int64_t WholePosition(double position);

// Decodes the record at ctx.position, writes its part of the listing and advances the position.
void DispatchRecord(DecodeContext& ctx);

// Reads the n bytes at position, position + 1, ... into record bytes 1..n and sets the record
// length to n. A byte beyond the end of the file reads as 0.
void ReadRecordTail(DecodeContext& ctx, int n);

// The line-start rule: after an unrecognised record, end its open line first.
void LineStart(DecodeContext& ctx);

// Bytes first..last (1-based) of the record, each as two hexadecimal digits and then a blank,
// both plain items.
void WriteRecordBytes(DecodeContext& ctx, int first, int last);

// Every byte of the record, then a tab to the description column and "| ".
void PrintRecordBytes(DecodeContext& ctx);

// The opening of a record line: "###,### \      \ | " with the position and " $" + its
// hexadecimal text; a text longer than its 8 characters (from 16,777,216 on) is written whole
// and moves the rest of the line right.
void WritePositionPrefix(TextChannel& channel, double position);

// Table of the end-of-data record, FF.
std::span<const DecoderEntry> EndOfDataDecoders();

}  // namespace terravex
