/*
 * Flattens the registry's families into one list sorted by code, with an index by byte beside it.
 * The first lookup builds both and later ones share them. They last until the program ends, so
 * spans and pointers given out stay valid.
 */
#include "output/record_types.h"

#include <algorithm>
#include <array>
#include <vector>

#include "records/registry.h"

namespace terravex {
namespace {

constexpr std::string_view kUnknown = "unknown";

// The registry's families give each of their codes its family, whose name the type carries.
struct TypeTable {
  std::vector<RecordType> types;
  std::array<const RecordType*, 256> by_code{};

  TypeTable() {
    for (const RecordFamily& family : RecordFamilies()) {
      for (const DecoderEntry& entry : family.entries) {
        types.push_back({entry.code, family.name, family.name});
      }
    }
    std::sort(types.begin(), types.end(),
              [](const RecordType& a, const RecordType& b) { return a.code < b.code; });
    // Pointers are taken only after the last push_back and the sort, as growth would leave them
    // dangling and sorting would put other types under them.
    for (const RecordType& type : types) by_code[type.code] = &type;
  }
};

const TypeTable& Table() {
  static const TypeTable table;
  return table;
}

}  // namespace

std::span<const RecordType> RecordTypes() {
  return Table().types;
}

const RecordType* FindRecordType(std::uint8_t code) {
  return Table().by_code[code];
}

std::string_view RecordTypeName(std::uint8_t code) {
  const RecordType* type = FindRecordType(code);
  return type ? type->name : kUnknown;
}

}  // namespace terravex
