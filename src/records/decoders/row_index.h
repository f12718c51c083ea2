// Helpers for the families whose records are rows of a table: one decoder serves every row and
// finds its row by the type byte through an index built at compile time.
#pragma once

#include <array>
#include <cstddef>

#include "records/record_line.h"

namespace terravex {

// The row of each type byte, or nullptr for a byte that has none.
template <typename Row>
using RowIndex = std::array<const Row*, 256>;

template <typename Row, std::size_t N>
constexpr RowIndex<Row> IndexRowsByCode(const Row (&rows)[N]) {
  RowIndex<Row> index{};
  for (const Row& row : rows) index[row.code] = &row;
  return index;
}

// The family's dispatch entries: every row's code with the one decoder of the family.
template <typename Row, std::size_t N>
constexpr std::array<DecoderEntry, N> EntriesForRows(const Row (&rows)[N], RecordDecoder decode) {
  std::array<DecoderEntry, N> entries{};
  for (std::size_t i = 0; i < N; ++i) entries[i] = {rows[i].code, decode};
  return entries;
}

}  // namespace terravex
