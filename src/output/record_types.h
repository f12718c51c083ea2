// The record types as the structured output and the summary name them, from the registry: each
// known type's code, name and family, in code order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace terravex {

struct RecordType {
  std::uint8_t code;
  std::string_view name;
  std::string_view family;
};

// Every known type, in code order.
std::span<const RecordType> RecordTypes();
// The type of a code; null for a byte of no known type.
const RecordType* FindRecordType(std::uint8_t code);
// The name of a code's type, or "unknown".
std::string_view RecordTypeName(std::uint8_t code);

}  // namespace terravex
