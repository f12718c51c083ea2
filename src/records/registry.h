// The registry of record types: one row per type (code, name, length rule, family with its
// decoder and details, declared fields, effect on later records), in code order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/record_type.h"

namespace terravex {

// Every known record type, the end-of-data record included, in code order.
std::span<const RecordType> RecordTypes();

// The rows by type byte, made at compile time; null for a byte of no known type.
extern const std::array<const RecordType*, 256> kRecordTypeByCode;

// The row of a type byte, null for no known type; inline, as the walk asks for every record.
inline const RecordType* FindRecordType(std::uint8_t code) {
  return kRecordTypeByCode[code];
}

// The names of the decoder families, each once.
std::span<const std::string_view> RecordFamilyNames();

}  // namespace terravex
