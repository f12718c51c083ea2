// The registry of the record families: the dispatch table from type byte to decoder, built at
// compile time from the families' own tables, and the decoding of one record through it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/decode_context.h"
#include "records/record_line.h"

namespace terravex {

using DispatchTable = std::array<RecordDecoder, 256>;

// A family of records and its table, by the name the tools show it with.
struct RecordFamily {
  std::string_view name;
  std::span<const DecoderEntry> entries;
};

// The first code that two entries of the families claim, or -1 when every code has one entry.
constexpr int CodeClaimedTwice(std::span<const RecordFamily> families) {
  std::array<bool, 256> claimed{};
  for (const RecordFamily& family : families) {
    for (const DecoderEntry& entry : family.entries) {
      if (claimed[entry.code]) return entry.code;
      claimed[entry.code] = true;
    }
  }
  return -1;
}

// The families' tables merged into one table indexed by type byte; a byte no family claims has
// no decoder.
constexpr DispatchTable BuildDispatchTable(std::span<const RecordFamily> families) {
  DispatchTable table{};
  for (const RecordFamily& family : families) {
    for (const DecoderEntry& entry : family.entries) table[entry.code] = entry.decode;
  }
  return table;
}

// Every record family and the end-of-data record.
std::span<const RecordFamily> RecordFamilies();
// The table of every family.
const DispatchTable& RecordDispatchTable();

// Decodes the record at ctx.position, writes its part of the listing and advances the position
// past it (by one byte at least, so that every walk ends).
RecordOutcome DispatchRecord(DecodeContext& ctx);

}  // namespace terravex
