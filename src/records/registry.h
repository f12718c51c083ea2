// The registry of record types: one row per type (code, name, family, length rule, decoder), in
// code order, checked at compile time against the families' own tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "records/record_type.h"

namespace terravex {

// Every known record type, the end-of-data record included, in code order.
std::span<const RecordType> RecordTypes();

// The row of a type byte; null for a byte of no known type.
const RecordType* FindRecordType(std::uint8_t code);

// The names of the decoder families, each once.
std::span<const std::string_view> RecordFamilyNames();

}  // namespace terravex
